#!/bin/sh
# Whole-process timing of demobutikk filling a fresh program folder with 21 days of
# the demo store. The baseline writes the same store files with the sqlite3
# command-line tool from a dump of what demobutikk wrote (one transaction per file,
# as the dump has it), one fresh process per file and round, so both sides pay for
# process start, SQL parsing and disk syncs. The two sides alternate; the medians and
# their ratio are printed.
#
#   bench/demobutikk.sh [demobutikk binary] [rounds] [days]
set -eu
bin=${1:-build/release/bin/demobutikk}
rounds=${2:-5}
days=${3:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args="--dager $days --siste 12.12.2026 --frø 1"

. "$(dirname "$0")/support/tid.sh"

# The dumps the baseline replays.
# shellcheck disable=SC2086
SIRKO_PROGRAMDIR="$work/seed/" "$bin" $args
for db in Sirko SirkoStoreVaresalg ZRBTransactions; do
    sqlite3 "$work/seed/data/$db.db" .dump > "$work/$db.sql"
done
receipts=$(sqlite3 "$work/seed/data/SirkoStoreVaresalg.db" "SELECT COUNT(*) FROM BONG")
lines=$(sqlite3 "$work/seed/data/SirkoStoreVaresalg.db" "SELECT COUNT(*) FROM BONGVARE")

baseline="" run=""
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
    # shellcheck disable=SC2086
    SIRKO_PROGRAMDIR="$dir" "$bin" $args > /dev/null 2>&1
    end=$(now)
    run="$run $(awk "BEGIN { print $end - $start }")"
    rm -rf "$dir" "$work/base$i"
    i=$((i + 1))
done
b=$(echo "$baseline" | median)
r=$(echo "$run" | median)
printf '%s days, %s receipts, %s receipt lines\n' "$days" "$receipts" "$lines"
printf 'baseline (sqlite3 writes the same files): median %.4f s\n' "$b"
printf 'demobutikk on a fresh folder:             median %.4f s (%.2fx baseline)\n' \
    "$r" "$(awk "BEGIN { print $r / $b }")"
