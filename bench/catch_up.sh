#!/bin/sh
# Whole-process timing of a nightly run on five years of history in which every day
# with receipts already has an approved, exported settlement: the run settles nothing
# and only looks (the day of the night, unfinished settlements, changed cashier
# settlements, and the receipts that came in since the missing-day scan's mark: every
# receipt in the first round, none after it, so the median is a settled store's night).
# The baseline is a run of the same program on the same store that dispatches nothing
# (start-up, the catalogue check and the two log lines), so the ratio shows what the
# catch-up adds.
# The two sides alternate; the medians and their ratio are printed.
#
#   bench/catch_up.sh [bin folder] [rounds]
set -eu
bin=${1:-build/release/bin}
rounds=${2:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZURIDIRAD_NOW="2024-03-05 03:30:00"
export SIRKO_PROGRAMDIR="$work/"

. "$(dirname "$0")/support/tid.sh"
. "$(dirname "$0")/support/oppgjort.sh"

"$bin/demobutikk" --dager 1826 --bonger 3 --siste 04.03.2024 >/dev/null
# Every calendar day with a receipt gets its settlement, approved and exported.
settle_every_day "$work"
days=$(sqlite3 "$work/data/Sirko.db" "SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER")
"$bin/zuridirad" -LESINNOPPSETT # the setup, once, outside the timings
# The export's folders as an installer sets them (a run refuses the catalogue's).
sqlite3 "$work/data/Sirko.db" "UPDATE PARAMETERE SET VERDI = '$work/regnskap'
    WHERE NAVN = 'DAZIRAZUZSSTI'; UPDATE PARAMETERE SET VERDI = '$work/pdf'
    WHERE NAVN = 'DAZIRAZUZSSTIPDF';"

run=""
baseline=""
i=0
while [ "$i" -lt "$rounds" ]; do
    start=$(now)
    # No command: start-up and upgrades only, ending with the usage exit code 2.
    "$bin/zuridirad" -kontering || [ "$?" = 2 ]
    end=$(now)
    baseline="$baseline $(awk "BEGIN { print $end - $start }")"

    start=$(now)
    "$bin/zuridirad" -ZURIDIRAD
    end=$(now)
    run="$run $(awk "BEGIN { print $end - $start }")"
    i=$((i + 1))
done
new=$(sqlite3 "$work/data/Sirko.db" "SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER")
[ "$new" = "$days" ] || { echo "the runs settled something: $days -> $new settlements" >&2; exit 1; }
b=$(echo "$baseline" | median)
r=$(echo "$run" | median)
printf '%s settled days over five years\n' "$days"
printf 'baseline (start and end only):   median %.4f s\n' "$b"
printf 'nightly run with the catch-up:   median %.4f s (%.2fx baseline)\n' "$r" \
    "$(awk "BEGIN { print $r / $b }")"
