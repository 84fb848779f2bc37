-- The transactions database ("ZRBTransactions") of the embedded default, for SQLite.
-- The job opens it at start-up but runs no statement of its own on it; it holds only
-- the procedure table every embedded store has, so procedure calls behave alike on
-- all three files.

CREATE TABLE PROSEDYRE (
    NAVN TEXT PRIMARY KEY COLLATE NOCASE,
    SQLTEKST TEXT NOT NULL
);
