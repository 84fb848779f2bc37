#!/bin/sh
# Whole-process timing of the job's start on a fresh program folder (the embedded
# store created, the parameter catalogue installed, the start and end lines logged)
# and on an existing one. The baseline writes the same three store files with the
# sqlite3 command-line tool from a dump of what the job wrote, also one fresh process
# per file and round, so both sides pay for process start, SQL parsing and disk syncs.
# The two sides alternate; the medians and their ratio are printed.
#
#   bench/first_run.sh [zuridirad binary] [rounds]
set -eu
bin=${1:-build/release/bin/zuridirad}
rounds=${2:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZURIDIRAD_NOW="2024-03-05 00:30:00"

. "$(dirname "$0")/support/tid.sh"

# A first run refuses the catalogue's Windows export folders and says so with exit
# code 1; what is timed here is the start-up, so that exit code is expected.
# The folder exists: the job refuses a program folder that is not there.
run() { mkdir -p "$1" && SIRKO_PROGRAMDIR="$1" "$bin" -ZURIDIRAD 2>/dev/null || [ $? = 1 ]; }

# The dumps the baseline replays.
run "$work/seed/"
for db in Sirko SirkoStoreVaresalg ZRBTransactions; do
    sqlite3 "$work/seed/data/$db.db" .dump > "$work/$db.sql"
done

first="" existing="" baseline=""
i=0
while [ "$i" -lt "$rounds" ]; do
    dir="$work/base$i"
    mkdir -p "$dir"
    start=$(now)
    for db in Sirko SirkoStoreVaresalg ZRBTransactions; do
        sqlite3 "$dir/$db.db" < "$work/$db.sql"
    done
    end=$(now)
    baseline="$baseline $(awk "BEGIN { print $end - $start }")"

    dir="$work/run$i/"
    start=$(now)
    run "$dir"
    end=$(now)
    first="$first $(awk "BEGIN { print $end - $start }")"

    start=$(now)
    run "$dir"
    end=$(now)
    existing="$existing $(awk "BEGIN { print $end - $start }")"
    i=$((i + 1))
done
b=$(echo "$baseline" | median)
f=$(echo "$first" | median)
e=$(echo "$existing" | median)
printf 'baseline (sqlite3 writes the same three files): median %.4f s\n' "$b"
printf 'first run on a fresh folder:                    median %.4f s (%.2fx baseline)\n' \
    "$f" "$(awk "BEGIN { print $f / $b }")"
printf 'run on an existing store:                       median %.4f s\n' "$e"
