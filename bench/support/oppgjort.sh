# Shared by the whole-process benchmarks of a nightly run on settled history: gives every
# calendar day with a receipt in the program folder's store ($1) its settlement,
# approved and exported, as an uninterrupted history of nights would have left it.
settle_every_day() {
    sqlite3 "$1/data/Sirko.db" <<SQL
ATTACH '$1/data/SirkoStoreVaresalg.db' AS S;
INSERT INTO DAZIRAZUZSOPPGJOER (OPPGJOERFORDATO, OPPGJOERFORETATT, GODKJENT, XMLGENERERT)
SELECT DISTINCT substr(DATOTID, 1, 10) || ' 00:00:00.000', '2024-03-05 00:10:00.000',
       '2024-03-05 00:10:00.000', '2024-03-05 00:11:00.000'
FROM S.BONG;
SQL
}
