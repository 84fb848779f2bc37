#!/bin/sh
# Whole-process timing of a nightly run that exports 31 approved settlements of 200
# lines each: 31 posting files written, synced and renamed, 31 PDF posting reports
# printed in-process, every file shipped to the accounting folder and archived (target
# under 3 s). The run is `zuridirad -ZURIDIRAD -PARAMS DATO=..` on a day without
# receipts, so the job itself settles nothing. The baseline is the same run on the same
# store with the export switched off (DAZIRAZUZTESTMODUS), so the ratio shows what the
# export of a month adds to a night. Each round works on a fresh copy of the store;
# the sides alternate; medians of the rounds.
#
# The disk syncs (fsync, fdatasync, counted by strace) of one more run of each side
# give what the export adds per settlement.
#
#   bench/export.sh [bin folder] [rounds]
set -eu
bin=$(cd "${1:-build/release/bin}" && pwd)
rounds=${2:-5}
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZURIDIRAD_NOW="2024-02-15 03:30:00" QT_HASH_SEED=0
seed="$work/seed/"

. "$(dirname "$0")/support/tid.sh"

# The store: master data of the demo store, the delivered definitions imported, and
# 31 approved settlements of January with 200 lines each over three sales points.
SIRKO_PROGRAMDIR="$seed" "$bin/demobutikk" --dager 1 --bonger 10 --siste 02.01.2024 >/dev/null
"$bin/cdstool" definitions "$seed" "$src"/definitions/*.json >/dev/null
SIRKO_PROGRAMDIR="$seed" "$bin/zuridirad" -LESINNOPPSETT
sqlite3 "$seed/data/Sirko.db" <<SQL
DELETE FROM DAZIRAZUZSOPPGJOER;
WITH RECURSIVE D(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM D WHERE N < 31)
INSERT INTO DAZIRAZUZSOPPGJOER (ZNR, OPPGJOERFORDATO, OPPRETTET, GODKJENT, VIRKSOMHETSID,
    FOERSTESALG, SISTESALG)
SELECT N, printf('2024-01-%02d 00:00:00.000', N), '2024-02-01 00:30:00.000',
       '2024-02-01 00:31:00.000', 1, printf('2024-01-%02d 07:00:00.000', N),
       printf('2024-01-%02d 22:00:00.000', N) FROM D;
WITH RECURSIVE L(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM L WHERE I < 100)
INSERT INTO DAZIRAZUZSOPPGJOERLINJE (ZNR, DATO, UTSALGSSTEDNR, AVDELINGSNR, DEBETKONTONR,
    DEBETBELOEP, KREDITKONTONR, KREDITBELOEP, MVAPROSENT, FRITEKST1)
SELECT K.ZNR, K.OPPGJOERFORDATO, 1 + I % 3, 1 + I % 12, 0, 0, 3010 + 10 * (I % 9),
       100 + I * 0.37, CASE I % 3 WHEN 0 THEN 15 ELSE 25 END, 'Salg'
FROM DAZIRAZUZSOPPGJOER K, L
UNION ALL
SELECT K.ZNR, K.OPPGJOERFORDATO, 1 + I % 3, NULL, 1920, 100 + I * 0.37, 0, 0, NULL, 'Bankkort'
FROM DAZIRAZUZSOPPGJOER K, L;
INSERT INTO DAZIRAZUZSOPPGJOERGENFELT (FELTNR, ZNR, FELTDATA1, VERDI1)
SELECT 3100, K.ZNR, COALESCE(U.GLN, ''), U.UTSALGSSTEDNR FROM DAZIRAZUZSOPPGJOER K, UTSALGSSTED U;
UPDATE PARAMETERE SET VERDI = 'REGNSKAP' WHERE NAVN = 'DAZIRAZUZSSTI';
UPDATE PARAMETERE SET VERDI = 'PDF' WHERE NAVN = 'DAZIRAZUZSSTIPDF';
SQL

# A fresh copy whose export folders lie inside it; $2 switches the export off.
copy() {
    rm -rf "$1"
    cp -r "$seed" "$1"
    sqlite3 "$1/data/Sirko.db" "UPDATE PARAMETERE SET VERDI = '$1/regnskap' WHERE VERDI = 'REGNSKAP';
        UPDATE PARAMETERE SET VERDI = '$1/rapporter' WHERE VERDI = 'PDF';
        UPDATE PARAMETERE SET VERDI = '$2' WHERE NAVN = 'DAZIRAZUZTESTMODUS';"
}
timed() {
    start=$(now)
    SIRKO_PROGRAMDIR="$1/" "$bin/zuridirad" -ZURIDIRAD -PARAMS DATO=14.02.2024
    end=$(now)
    awk "BEGIN { print $end - $start }"
}

baseline="" run=""
i=0
while [ "$i" -lt "$rounds" ]; do
    copy "$work/off" T
    baseline="$baseline $(timed "$work/off")"
    copy "$work/on" F
    run="$run $(timed "$work/on")"
    i=$((i + 1))
done
files=$(find "$work/on/regnskap" -name 'QYDazirazuz*.xml' | wc -l)
pdfs=$(find "$work/on/rapporter" -name '*.pdf' | wc -l)
[ "$files" = 31 ] && [ "$pdfs" = 31 ] ||
    { echo "the export wrote $files posting files and $pdfs reports, not 31" >&2; exit 1; }
b=$(echo "$baseline" | median)
r=$(echo "$run" | median)
printf '31 settlements of 200 lines: %s posting files shipped, %s PDF reports\n' "$files" "$pdfs"
printf 'baseline (the same night, export off): median %.4f s\n' "$b"
printf 'night with the export:                 median %.4f s (%.2fx baseline)\n' "$r" \
    "$(awk "BEGIN { print $r / $b }")"

# Disk syncs of one more run of each side, when strace is at hand.
syncs() {
    strace -f -c -o "$work/strace" -e trace=fsync,fdatasync \
        env SIRKO_PROGRAMDIR="$1/" "$bin/zuridirad" -ZURIDIRAD -PARAMS DATO=14.02.2024
    awk '$NF == "fsync" || $NF == "fdatasync" { n += $4 } END { print n + 0 }' "$work/strace"
}
if command -v strace >/dev/null; then
    copy "$work/off" T
    s_off=$(syncs "$work/off")
    copy "$work/on" F
    s_on=$(syncs "$work/on")
    printf 'disk syncs: %s without the export, %s with it (%.2f per settlement)\n' "$s_off" \
        "$s_on" "$(awk "BEGIN { print ($s_on - $s_off) / 31 }")"
fi
