#!/bin/sh
# Whole-process timing of report requests written as PDF, each run a fresh
# `finansrapport --request` process (start-up, databases, definition look-up, the
# figures run, Qt start-up with fonts, layout, the PDF written and renamed):
#
#   posting  the delivered posting report "Dazirazuzsrapport_v2" of a day whose
#            posting settlement has 2,000 lines (target under 0.5 s);
#   cashier  a month's cashier report (bench/definitions/Kassererrapport.json) over
#            31 days of the demo store (target under 1 s).
#
# The baseline of each is the same report run by the same program without any
# rendering, `finansrapport --dump NAME --fra .. --til .. --json` (the same start-up,
# databases and figures, the datasets printed as JSON), so the ratio shows what
# rendering and writing the PDF add. The sides alternate; medians of the rounds.
#
#   bench/finansrapport_request.sh [bin folder] [rounds] [posting lines]
set -eu
bin=$(cd "${1:-build/release/bin}" && pwd)
rounds=${2:-7}
lines=${3:-2000}
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZURIDIRAD_NOW="2024-01-31 12:00:00" QT_HASH_SEED=0
store="$work/store/"

. "$(dirname "$0")/support/tid.sh"
timed() {
    start=$(now)
    SIRKO_PROGRAMDIR="$store" "$bin/finansrapport" "$@" >/dev/null 2>"$work/stderr" ||
        { cat "$work/stderr" >&2; exit 1; }
    end=$(now)
    awk "BEGIN { print $end - $start }"
}

# A month of the demo store, the delivered definitions and the cashier report, and a
# posting settlement of the last day with the given number of lines (half debit, half
# credit, over four sales points and twelve departments).
SIRKO_PROGRAMDIR="$store" "$bin/demobutikk" --dager 31 --siste 31.01.2024 >/dev/null
"$bin/cdstool" definitions "$store" "$src"/definitions/*.json \
    "$src/bench/definitions/Kassererrapport.json" >/dev/null
half=$((lines / 2))
sqlite3 "$store/data/Sirko.db" <<SQL
DELETE FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO >= '2024-01-31';
INSERT INTO DAZIRAZUZSOPPGJOER (ZNR, OPPGJOERFORDATO, OPPRETTET, GODKJENT, XMLGENERERT)
VALUES (900001, '2024-01-31 00:00:00.000', '2024-02-01 00:30:00.000',
        '2024-02-01 00:31:00.000', '2024-02-01 00:32:00.000');
WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < $half)
INSERT INTO DAZIRAZUZSOPPGJOERLINJE (ZNR, DATO, UTSALGSSTEDNR, AVDELINGSNR, DEBETKONTONR,
    DEBETBELOEP, KREDITKONTONR, KREDITBELOEP, MVAPROSENT, FRITEKST1, FRITEKST2, FRITEKST3)
SELECT 900001, '2024-01-31 00:00:00.000', I % 4, 1 + I % 12, 0, 0, 3000, 100 + I * 0.37,
       CASE I % 3 WHEN 0 THEN 15 ELSE 25 END, 'Salg', '', '' FROM N
UNION ALL
SELECT 900001, '2024-01-31 00:00:00.000', I % 4, NULL, 1920, 100 + I * 0.37, 0, 0, NULL,
       'Bankkort', '', '' FROM N;
INSERT INTO DAZIRAZUZSOPPGJOERGENFELT (FELTNR, ZNR, FELTDATA1, VERDI1)
SELECT 3100, 900001, COALESCE(GLN, ''), UTSALGSSTEDNR FROM UTSALGSSTED;
SQL
# The first run imports the definitions; not timed.
SIRKO_PROGRAMDIR="$store" "$bin/finansrapport" --dump Kassererrapport --fra 01.01.2024 \
    --til 31.01.2024 >/dev/null

posting_req="Dazirazuzsrapport_v2,Dato:31.01.2024,PDF:\"$work/pdf\",QYDazirazuz20240131-g-900001.xml"
cashier_req="Kassererrapport,3,PDF:\"$work/pdf\",kassererrapport.xml"
pb="" pr="" cb="" cr=""
i=0
while [ "$i" -lt "$rounds" ]; do
    pb="$pb $(timed --dump Dazirazuzsrapport_v2 --fra 31.01.2024 --json)"
    pr="$pr $(timed --request "$posting_req")"
    cb="$cb $(timed --dump Kassererrapport --fra 01.01.2024 --til 31.01.2024 --json)"
    cr="$cr $(timed --request "$cashier_req")"
    i=$((i + 1))
done

pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
rows=$(sqlite3 "$store/data/Sirko.db" "SELECT COUNT(*) FROM BETMIDOPPGJOER BM JOIN KASSEREROPPGJOER K
    ON K.ZNR = BM.ZNR WHERE K.OPPGJOERFORDATO >= '2024-01-01' AND K.OPPGJOERFORDATO < '2024-02-01'")
report() {
    b=$(echo "$2" | median) r=$(echo "$3" | median)
    printf '%-8s request %.3f s  baseline (--dump) %.3f s  ratio %.2f  (%s)\n' "$1" "$r" "$b" \
        "$(awk "BEGIN { print $r / $b }")" "$4"
}
report posting "$pb" "$pr" \
    "$lines lines, $(pages "$work/pdf/QYDazirazuz20240131-g-900001.pdf") pages, target < 0.5 s"
report cashier "$cb" "$cr" "$rows rows, $(pages "$work/pdf/kassererrapport.pdf") pages, target < 1 s"
