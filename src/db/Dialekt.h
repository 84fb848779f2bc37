// The product behind a database. Statements, the log's and the parameter table's
// columns, the generic field layout and the setup depend on it. InterBase cannot be
// reached on this platform; its forms are kept for the stores' older servers and
// tested against a recording layer.
#pragma once

namespace sirko {

enum class TDialekt { MSSQL, SQLite, InterBase };

template <class THelper> TDialekt DialektAv(const THelper& hjelper) {
    if (hjelper.IsMSSQL()) return TDialekt::MSSQL;
    return hjelper.IsSQLite() ? TDialekt::SQLite : TDialekt::InterBase;
}

} // namespace sirko
