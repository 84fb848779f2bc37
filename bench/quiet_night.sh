#!/bin/sh
# What a night with nothing to do costs on a young store and on an old one: the log
# rows it writes, the disk syncs it makes (fsync and fdatasync, counted by strace) and
# the receipts its missing-day scan reads (as the run's log tells them). Each store has
# every day with receipts settled, approved and exported; a first run at the timer's
# 03:30 finds that so (reading every receipt once), and the next run is the quiet night
# measured. The two stores must give the same figures: the store's history is not
# looked at again every night. Exits non-zero when they differ.
#
#   bench/quiet_night.sh [bin folder] [young days] [old days]
set -eu
bin=$(cd "${1:-build/release/bin}" && pwd)
young=${2:-30}
old=${3:-1000}
export ZURIDIRAD_NOW="2024-03-05 03:30:00"
. "$(dirname "$0")/support/oppgjort.sh"

quiet_night() {
    work=$(mktemp -d)
    export SIRKO_PROGRAMDIR="$work/"
    "$bin/demobutikk" --dager "$1" --bonger 3 --siste 04.03.2024 >/dev/null
    settle_every_day "$work"
    "$bin/zuridirad" -LESINNOPPSETT
    # The export's folders as an installer sets them (a run refuses the catalogue's).
    sqlite3 "$work/data/Sirko.db" "UPDATE PARAMETERE SET VERDI = '$work/regnskap'
        WHERE NAVN = 'DAZIRAZUZSSTI'; UPDATE PARAMETERE SET VERDI = '$work/pdf'
        WHERE NAVN = 'DAZIRAZUZSSTIPDF';"
    "$bin/zuridirad" -ZURIDIRAD # finds every day settled, and says so for the next
    before=$(sqlite3 "$work/data/Sirko.db" "SELECT COUNT(*) FROM LOGG")
    # The sanitizer build's leak check cannot run under strace.
    ASAN_OPTIONS=detect_leaks=0 strace -f -c -o "$work/strace" -e trace=fsync,fdatasync \
        "$bin/zuridirad" -ZURIDIRAD
    after=$(sqlite3 "$work/data/Sirko.db" "SELECT COUNT(*) FROM LOGG")
    # "Zuridirad.exe: SjekkDazirazuzsOppgjoer: N nye bonger etter bong M (...)"
    read=$(sqlite3 "$work/data/Sirko.db" "SELECT LOGGMELDING FROM LOGG WHERE LOGGID > $before
        AND LOGGMELDING LIKE 'Zuridirad.exe: SjekkDazirazuzsOppgjoer: %'" | awk '{ print $3 }')
    syncs=$(awk '$NF == "fsync" || $NF == "fdatasync" { n += $4 } END { print n + 0 }' \
        "$work/strace")
    days=$(sqlite3 "$work/data/Sirko.db" "SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER")
    rm -rf "$work"
    echo "$((after - before)) $syncs $days ${read:-?}"
}

set -- $(quiet_night "$young")
young_rows=$1 young_syncs=$2 young_settled=$3 young_read=$4
set -- $(quiet_night "$old")
old_rows=$1 old_syncs=$2 old_settled=$3 old_read=$4
printf '%5s days (%4s settled): %3s log rows, %3s disk syncs, %3s receipts read\n' \
    "$young" "$young_settled" "$young_rows" "$young_syncs" "$young_read"
printf '%5s days (%4s settled): %3s log rows, %3s disk syncs, %3s receipts read\n' \
    "$old" "$old_settled" "$old_rows" "$old_syncs" "$old_read"
[ "$young_rows" = "$old_rows" ] && [ "$young_syncs" = "$old_syncs" ] &&
    [ "$young_read" != "?" ] && [ "$young_read" = "$old_read" ]
