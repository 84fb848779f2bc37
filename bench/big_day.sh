#!/bin/sh
# Whole-process timing of the job settling one big day: 20,000 receipts of the demo
# store, `zuridirad -ZURIDIRAD -PARAMS DATO=...` (import check, posting data from the
# delivered definition, folding, generation, penny rounding, figure check, approval)
# on a fresh copy of the store each round. The baseline runs the definition's own SQL
# statements alone with the sqlite3 shell on a copy of the same store, with the same
# parameters, so the ratio shows what the job adds to the queries it cannot avoid.
# Peak resident memory of the job comes from GNU time. The sides alternate; medians.
#
#   bench/big_day.sh [bin folder] [rounds] [receipts]
set -eu
bin=$(cd "${1:-build/release/bin}" && pwd)
rounds=${2:-5}
receipts=${3:-20000}
definitions="$bin/../definitions"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZURIDIRAD_NOW="2024-03-05 03:30:00"

. "$(dirname "$0")/support/tid.sh"

# The seed: one day of the demo store with the delivered definitions imported.
SIRKO_PROGRAMDIR="$work/seed/" "$bin/demobutikk" --dager 1 --bonger "$receipts" \
    --siste 04.03.2024 >/dev/null
cp "$definitions"/*.CDS "$work/seed/"
SIRKO_PROGRAMDIR="$work/seed/" "$bin/zuridirad" -LESINNOPPSETT
# What is timed is the settling: the export stays off.
sqlite3 "$work/seed/data/Sirko.db" \
    "UPDATE PARAMETERE SET VERDI = 'T' WHERE NAVN = 'DAZIRAZUZTESTMODUS'"
lines=$(sqlite3 "$work/seed/data/SirkoStoreVaresalg.db" "SELECT COUNT(*) FROM BONGVARE")
count=$(sqlite3 "$work/seed/data/SirkoStoreVaresalg.db" "SELECT COUNT(*) FROM BONG")

# The baseline's script: every statement of the definition with its parameters bound.
param() { sqlite3 "$work/seed/data/Sirko.db" "SELECT COALESCE(NULLIF(TRIM(VERDI), ''), 0) FROM PARAMETERE WHERE NAVN = '$1'"; }
{
    echo ".parameter init"
    echo ".parameter set :fradato \"'2024-03-04 00:00:00.000'\""
    echo ".parameter set :tildato \"'2024-03-05 00:00:00.000'\""
    echo ".parameter set :avdelingsnrpantinn $(param AVDINNPANT)"
    echo ".parameter set :avdelingsnrpantut $(param AVDUTPANT)"
    echo ".parameter set :varegruppenrpantinn $(param VGRINNPANT)"
    echo ".parameter set :varegruppenrpantut $(param VGRUTPANT)"
} > "$work/params.sql"
for db in SirkoStoreVaresalg Sirko; do
    other=Sirko; [ "$db" = Sirko ] && other=SirkoStoreVaresalg
    {
        cat "$work/params.sql"
        echo "ATTACH 'DATA/$other.db' AS $other;"
        # Each statement as the data access layer sends it to the embedded store.
        for nr in $(sqlite3 "$work/seed/data/Sirko.db" "SELECT SQLNR FROM FINANSRAPPORTSQL
            WHERE DATABASENAVN = '$db' ORDER BY SQLNR"); do
            sqlite3 "$work/seed/data/Sirko.db" \
                "SELECT SQLTEKST FROM FINANSRAPPORTSQL WHERE SQLNR = $nr" |
                "$bin/cdstool" sql sqlite
            echo ";"
        done
    } > "$work/$db.sql"
done

baseline="" run="" rss=""
i=0
while [ "$i" -lt "$rounds" ]; do
    rm -rf "$work/copy"; cp -r "$work/seed" "$work/copy"
    start=$(now)
    for db in SirkoStoreVaresalg Sirko; do
        sed "s#DATA/#$work/copy/data/#" "$work/$db.sql" | sqlite3 "$work/copy/data/$db.db" >/dev/null
    done
    end=$(now)
    baseline="$baseline $(awk "BEGIN { print $end - $start }")"

    rm -rf "$work/copy"; cp -r "$work/seed" "$work/copy"
    start=$(now)
    SIRKO_PROGRAMDIR="$work/copy/" /usr/bin/time -f '%M' -o "$work/rss" \
        "$bin/zuridirad" -ZURIDIRAD -PARAMS DATO=04.03.2024
    end=$(now)
    run="$run $(awk "BEGIN { print $end - $start }")"
    rss="$rss $(cat "$work/rss")"
    i=$((i + 1))
done
approved=$(sqlite3 "$work/copy/data/Sirko.db" "SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER WHERE GODKJENT IS NOT NULL")
[ "$approved" = 1 ] || { echo "the day was not approved" >&2; exit 1; }
b=$(echo "$baseline" | median)
r=$(echo "$run" | median)
m=$(echo "$rss" | median)
printf 'one day: %s receipts, %s receipt lines\n' "$count" "$lines"
printf 'baseline (the definition SQL alone, sqlite3): median %.4f s\n' "$b"
printf 'zuridirad -ZURIDIRAD -PARAMS DATO=...:        median %.4f s (%.2fx baseline), peak RSS %s kB\n' \
    "$r" "$(awk "BEGIN { print $r / $b }")" "$m"
