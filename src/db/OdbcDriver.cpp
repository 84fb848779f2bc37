// The ODBC driver behind TSQLConnection ("MSSQL"): unixODBC with FreeTDS against the
// store's SQL Server, and the SQLite ODBC driver in tests. The connection string is
// built from the parameter lines: DSN (a data source of odbc.ini, which names the
// server) or ODBCDriver (a driver of odbcinst.ini, FreeTDS by default) with HostName
// and Port; then DataBase, User_Name,
// Password, ClientCharset, LoginTimeout (seconds, default 15), plus any
// "ODBC.<key>=value" line passed through as it is. A value holding ";" or braces
// is braced so a password cannot add an attribute. Errors carry the driver's diagnostic records.
// Money columns (DECIMAL/NUMERIC with at most four decimals) are fetched as text and
// parsed exactly; date-times travel as SQL_TIMESTAMP_STRUCT.
#include "DriverResult.h"
#include "SQLConnection.h"

#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Text.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace sirko {

namespace {

// Reads records from number 1 upward while SQLGetDiagRec returns SQL_SUCCESS and joins their
// texts, without SQLSTATE, by line breaks. The fixed message is used only when no record was read.
std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::string message;
    SQLCHAR state[6];
    SQLCHAR text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(handleType, handle, i, state, &native, text, sizeof text,
                                          &length) == SQL_SUCCESS;
         ++i) {
        if (!message.empty()) message += "\n";
        message += reinterpret_cast<char*>(text);
    }
    return message.empty() ? std::string("ODBC-kallet feilet") : message;
}

void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle) {
    // SQL_NO_DATA is let through: it ends the SQLMoreResults loop and comes back from statements
    // that touch no rows.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw ESQLDriverError(Diagnostics(handleType, handle));
}

// Braces only where a value needs them: some drivers (the SQLite one) take braces
// literally, and a plain value is the same to every driver. FreeTDS ends a braced
// value at the first "};" (or the end) and keeps a doubled "}}" doubled, so a brace
// inside is written once; a value holding "};" cannot be written at all and is refused
// rather than sent cut short.
std::string Braced(const std::string& value) {
    // A value is plain when it has no ";", "{", "}" or "=" and no blanks at either end. "abc" goes
    // as it is, "p;w" as "{p;w}", and " x" as "{ x}" so its blank is kept.
    const bool plain = value.find_first_of(";{}=") == std::string::npos && value == Trim(value);
    if (plain) return value;
    if (value.find("};") != std::string::npos)
        throw ESQLDriverError("En tilkoblingsverdi med \"};\" kan ikke sendes til "
                              "ODBC-driveren");
    return "{" + value + "}";
}

// For DECIMAL and NUMERIC, scale 0 with precision up to 18 fits an int64 and gives ftLargeint;
// otherwise scale up to 4 gives currency and more gives ftFloat. So DECIMAL(10,0) is ftLargeint,
// DECIMAL(19,4) and DECIMAL(38,0) are ftCurrency, and DECIMAL(12,6) is ftFloat.
TFieldType FieldTypeOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale) {
    switch (sqlType) {
    case SQL_BIT:
        return TFieldType::ftBoolean;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        return TFieldType::ftSmallint;
    case SQL_INTEGER:
        return TFieldType::ftInteger;
    case SQL_BIGINT:
        return TFieldType::ftLargeint;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        if (scale == 0 && size > 0 && size <= 18) return TFieldType::ftLargeint;
        return scale <= 4 ? TFieldType::ftCurrency : TFieldType::ftFloat;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return TFieldType::ftFloat;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
        return TFieldType::ftDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return TFieldType::ftBlob;
    // Long text becomes a memo. Every type not listed, such as CHAR, VARCHAR and their wide forms,
    // falls to ftString.
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return TFieldType::ftMemo;
    default:
        return TFieldType::ftString;
    }
}

// A bound value must stay where it is until the statement has run.
struct TParamBuffer {
    // Text carries text, bytes and currency; the other members carry their own types. Indicator
    // carries the length or SQL_NULL_DATA.
    std::string Text;
    int64_t Integer = 0;
    double Float = 0;
    unsigned char Bit = 0;
    SQL_TIMESTAMP_STRUCT Timestamp{};
    SQLLEN Indicator = 0;
};

class TOdbcStatement final : public TSQLStatement {
public:
    // typesByFirstRow: the driver types an expression column by its first row (the
    // SQLite one does); such columns are read as text and typed from all their values.
    TOdbcStatement(SQLHDBC dbc, const std::string& sql, bool typesByFirstRow = false)
        : typesByFirstRow_(typesByFirstRow) {
        // Errors from allocating the statement handle are read from the connection handle, which
        // records them.
        Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_), SQL_HANDLE_DBC, dbc);
        const SQLRETURN rc =
            SQLPrepare(stmt_, (SQLCHAR*)sql.c_str(), static_cast<SQLINTEGER>(sql.size()));
        // The handle is freed here because a constructor that throws never reaches the destructor.
        if (!SQL_SUCCEEDED(rc)) {
            std::string message = Diagnostics(SQL_HANDLE_STMT, stmt_);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
            throw ESQLDriverError(message);
        }
        SQLSMALLINT count = 0;
        // buffers_ is sized only here, so the addresses bound later stay put. If the count cannot
        // be read it stays empty and every Bind raises.
        if (SQL_SUCCEEDED(SQLNumParams(stmt_, &count))) buffers_.resize(static_cast<size_t>(count));
    }
    ~TOdbcStatement() override { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }

    int ParamCount() const override { return static_cast<int>(buffers_.size()); }

    // index counts from 0 while ODBC counts parameters from 1, hence index + 1 below. Binding an
    // index again replaces its earlier value.
    void Bind(int index, const Variant& value, TBindKind kind) override {
        if (index < 0 || index >= ParamCount())
            throw EListError("Parameterindeksen er utenfor grensene (" + std::to_string(index) +
                             ")");
        TParamBuffer& b = buffers_[static_cast<size_t>(index)];
        // Clears what an earlier Bind of this index left, so no old text or indicator survives.
        b = TParamBuffer{};
        SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
        SQLULEN columnSize = 1;
        SQLPOINTER data = nullptr;
        SQLLEN bufferLength = 0;
        switch (value.Type()) {
        case TVarType::Null:
            // A NULL keeps the VARCHAR type and no data pointer; only the indicator says NULL.
            b.Indicator = SQL_NULL_DATA;
            break;
        case TVarType::Integer:
            // 19 digits is the precision of a signed 64-bit integer.
            cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, columnSize = 19;
            b.Integer = value.AsInteger();
            data = &b.Integer;
            break;
        case TVarType::Float:
            // 15 is the decimal precision declared for a double.
            cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, columnSize = 15;
            b.Float = value.AsFloat();
            data = &b.Float;
            break;
        case TVarType::Boolean:
            cType = SQL_C_BIT, sqlType = SQL_BIT;
            b.Bit = value.AsBoolean() ? 1 : 0;
            data = &b.Bit;
            break;
        case TVarType::Currency:
            // Currency goes as text with four decimals, declared DECIMAL(19,4), so the server gets
            // the exact count without passing through a double.
            sqlType = SQL_DECIMAL, columnSize = 19, digits = 4;
            b.Text = value.AsCurrency().ToString(4);
            break;
        case TVarType::DateTime: {
            // Milliseconds become the nanosecond fraction ODBC expects, so 250 ms is 250,000,000.
            // Precision 23 with 3 digits fits "YYYY-MM-DD HH:MM:SS.mmm".
            cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, columnSize = 23, digits = 3;
            const TDateParts p = DecodeDateTime(value.AsDateTime());
            b.Timestamp = {static_cast<SQLSMALLINT>(p.Year),
                           static_cast<SQLUSMALLINT>(p.Month),
                           static_cast<SQLUSMALLINT>(p.Day),
                           static_cast<SQLUSMALLINT>(p.Hour),
                           static_cast<SQLUSMALLINT>(p.Minute),
                           static_cast<SQLUSMALLINT>(p.Second),
                           static_cast<SQLUINTEGER>(p.MilliSecond) * 1000000u};
            data = &b.Timestamp;
            bufferLength = sizeof b.Timestamp;
            break;
        }
        case TVarType::Text:
        case TVarType::Bytes:
            b.Text = value.AsBytes();
            // Bytes always go as binary. Text goes as binary when bound as Blob, as LONGVARCHAR
            // when bound as Memo, and as VARCHAR otherwise.
            if (kind == TBindKind::Blob || value.Type() == TVarType::Bytes)
                cType = SQL_C_BINARY, sqlType = SQL_LONGVARBINARY;
            else if (kind == TBindKind::Memo)
                sqlType = SQL_LONGVARCHAR;
            break;
        }
        // These point into b.Text with its exact length as indicator, so zero bytes inside are
        // kept and no terminator is needed. An empty text still declares column size 1.
        if (value.Type() == TVarType::Text || value.Type() == TVarType::Bytes ||
            value.Type() == TVarType::Currency) {
            data = b.Text.data();
            b.Indicator = static_cast<SQLLEN>(b.Text.size());
            bufferLength = b.Indicator;
            if (value.Type() != TVarType::Currency)
                columnSize = std::max<SQLULEN>(b.Text.size(), 1);
        }
        // The driver keeps data and &b.Indicator and reads them only when the statement runs,
        // which is why they live in buffers_.
        Check(SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(index + 1), SQL_PARAM_INPUT, cType,
                               sqlType, columnSize, digits, data, bufferLength, &b.Indicator),
              SQL_HANDLE_STMT, stmt_);
    }

    // Describes every column first. Rows then go straight into the writer, or, when any column is
    // undeclared, the whole result is buffered before fields exist. The cursor is closed at the
    // end so the statement can run again.
    void Open(TClientDataSet& target) override {
        Run();
        SQLSMALLINT columns = 0;
        Check(SQLNumResultCols(stmt_, &columns), SQL_HANDLE_STMT, stmt_);
        driver::TResultWriter writer(target);
        std::vector<TColumn> described;
        for (SQLUSMALLINT c = 1; c <= columns; ++c)
            described.push_back(Describe(c));
        const bool typedByValues = std::any_of(described.begin(), described.end(),
                                               [](const TColumn& c) { return c.Undeclared; });
        if (typedByValues) {
            OpenTypedByValues(described, writer);
            return;
        }
        for (const TColumn& column : described)
            writer.AddField(column.Name, column.Type, column.Size);
        writer.Start();
        // With no result columns, as for an UPDATE, nothing is fetched and the writer leaves the
        // dataset closed.
        while (columns > 0 && FetchRow()) {
            TCell* row = writer.NewRow();
            // Columns are read left to right, the order in which ODBC drivers allow SQLGetData by
            // default.
            for (int c = 0; c < columns; ++c)
                ReadCell(c, writer.Type(c), row[c], described[static_cast<size_t>(c)].Name);
        }
        writer.Finish();
        SQLFreeStmt(stmt_, SQL_CLOSE);
    }

    void Execute() override {
        Run();
        // Drain every result so a batch or procedure has run to its end.
        SQLRETURN rc;
        // After the last result SQLMoreResults returns SQL_NO_DATA. Check lets it pass, and the
        // loop stops because it is not a success code.
        do {
            rc = SQLMoreResults(stmt_);
            Check(rc, SQL_HANDLE_STMT, stmt_);
        } while (SQL_SUCCEEDED(rc));
        SQLFreeStmt(stmt_, SQL_CLOSE);
    }

    // Closes any open cursor and drops every parameter binding, so Bind must run again before the
    // statement runs with parameters.
    void Reset() override {
        SQLFreeStmt(stmt_, SQL_CLOSE);
        SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
        for (auto& b : buffers_)
            b = TParamBuffer{};
    }

    // Lets a caller bind an output parameter directly, as ExecProcedure does for a return value;
    // Bind only binds inputs.
    SQLHSTMT Handle() const { return stmt_; }

private:
    void Run() {
        const SQLRETURN rc = SQLExecute(stmt_);
        // SQL_NO_DATA, as for an UPDATE that touches no rows, counts as success. On failure the
        // diagnostics are taken before the cursor is closed, since the next call on the handle
        // clears them.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            std::string message = Diagnostics(SQL_HANDLE_STMT, stmt_);
            SQLFreeStmt(stmt_, SQL_CLOSE);
            throw ESQLDriverError(message);
        }
    }

    // Some drivers (SQLite's, with LongNames) report "TABLE.COLUMN"; the dataset is
    // addressed by the column's own name, as SQL Server reports it.
    static std::string ColumnName(const std::string& reported) {
        // The prefix is stripped only when the text before the last dot is a chain of identifiers.
        // "ARTIKKEL.NAVN" gives "NAVN" and "a.b.c" gives "c", while "sum(a.b)", "1.5", ".x" and
        // "x." are kept whole.
        const size_t dot = reported.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == reported.size()) return reported;
        const auto first = static_cast<unsigned char>(reported[0]);
        if (!std::isalpha(first) && first != '_') return reported;
        for (size_t i = 0; i < dot; ++i) {
            const auto c = static_cast<unsigned char>(reported[i]);
            if (!std::isalnum(c) && c != '_' && c != '.') return reported;
        }
        return reported.substr(dot + 1);
    }

    // Long values come in pieces; the terminator of each piece is not data.
    bool GetLong(SQLUSMALLINT column, SQLSMALLINT cType, std::string& out) {
        // Returns false only for NULL; an empty value returns true with out empty. Character
        // pieces end in a terminator, so each holds 4095 bytes: a 10000-byte text comes as 4095,
        // 4095 and 1810 bytes. An indicator of SQL_NO_TOTAL, or one beyond the room, means the
        // piece filled the buffer.
        out.clear();
        char buffer[4096];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc =
                SQLGetData(stmt_, column, cType, buffer, sizeof buffer, &indicator);
            // SQL_NO_DATA means nothing of the value is left to read.
            if (rc == SQL_NO_DATA) return true;
            Check(rc, SQL_HANDLE_STMT, stmt_);
            if (indicator == SQL_NULL_DATA) return false;
            const size_t room = cType == SQL_C_CHAR ? sizeof buffer - 1 : sizeof buffer;
            const size_t got = indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room
                                   ? room
                                   : static_cast<size_t>(indicator);
            out.append(buffer, got);
            if (rc == SQL_SUCCESS) return true;
        }
    }

    struct TColumn {
        std::string Name;
        TFieldType Type = TFieldType::ftString;
        int Size = 0;
        bool Undeclared = false; // typed by the driver from its first row
    };

    // Names are cut to the 256-byte buffer. String columns reported with size 0 or above 8000 get
    // 255; non-string fields get size 0.
    TColumn Describe(SQLUSMALLINT c) {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        Check(SQLDescribeCol(stmt_, c, name, sizeof name, &nameLength, &sqlType, &size, &scale,
                             &nullable),
              SQL_HANDLE_STMT, stmt_);
        TColumn column;
        column.Name = ColumnName(reinterpret_cast<char*>(name));
        column.Type = FieldTypeOf(sqlType, size, scale);
        column.Size = column.Type == TFieldType::ftString
                          ? static_cast<int>(size == 0 || size > 8000 ? 255 : size)
                          : 0;
        // An expression belongs to no table.
        if (typesByFirstRow_ && column.Type != TFieldType::ftBlob) {
            SQLCHAR table[256] = {0};
            SQLSMALLINT tableLength = 0;
            if (SQL_SUCCEEDED(SQLColAttribute(stmt_, c, SQL_DESC_TABLE_NAME, table, sizeof table,
                                              &tableLength, nullptr)))
                column.Undeclared = table[0] == 0;
        }
        return column;
    }

    bool FetchRow() {
        const SQLRETURN rc = SQLFetch(stmt_);
        // SQL_NO_DATA ends the fetch loop; any other failure raises with the statement's
        // diagnostics.
        if (rc == SQL_NO_DATA) return false;
        Check(rc, SQL_HANDLE_STMT, stmt_);
        return true;
    }

    // The rows are read first; undeclared columns as text, classified by what the text
    // is (numbers only where the driver saw a number in the first row).
    void OpenTypedByValues(const std::vector<TColumn>& described, driver::TResultWriter& writer) {
        // Field types cannot be set until every row is seen. So rows are buffered first, each
        // undeclared column is decided, the fields are added, and only then are the cells moved
        // into the dataset. An undeclared column decided as text gets size 255.
        const int columns = static_cast<int>(described.size());
        driver::TBufferedRows rows(columns);
        while (FetchRow()) {
            TCell* row = rows.NewRow();
            for (int c = 0; c < columns; ++c) {
                const TColumn& column = described[static_cast<size_t>(c)];
                if (column.Undeclared)
                    rows.Observe(c, ReadUndeclaredCell(c, IsNumberType(column.Type), row[c]));
                else
                    ReadCell(c, column.Type, row[c], column.Name);
            }
        }
        std::vector<bool> undeclared;
        for (int c = 0; c < columns; ++c) {
            const TColumn& column = described[static_cast<size_t>(c)];
            undeclared.push_back(column.Undeclared);
            const TFieldType type = column.Undeclared ? rows.Decide(c) : column.Type;
            writer.AddField(column.Name, type,
                            column.Undeclared && type == TFieldType::ftString ? 255 : column.Size);
        }
        writer.Start();
        rows.WriteTo(writer, undeclared);
        writer.Finish();
        SQLFreeStmt(stmt_, SQL_CLOSE);
    }

    // An integer as SQLite writes one: no sign but "-", no leading zero.
    static std::optional<int64_t> IntegerOf(const std::string& text) {
        // Rejects "", "-" and leading zeros such as "007" or "-05", while "0" and "-0" pass.
        // from_chars takes no "+" and fails on overflow, so "+5" and a 20-digit number are refused
        // here and by RealOf, and stay text.
        const size_t digits = text.starts_with('-') ? 1 : 0;
        if (text.size() == digits || (text[digits] == '0' && text.size() > digits + 1))
            return std::nullopt;
        int64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error != std::errc() || stop != end) return std::nullopt;
        return value;
    }

    // A real as SQLite writes one: digits with a point or an exponent ("2.5", "1.0e+20").
    static std::optional<double> RealOf(const std::string& text) {
        // Only digits, signs, points and exponent letters may appear, and a point or exponent
        // must. "2.5" and "1.0e+20" pass; "12" does not (IntegerOf has taken it); "1e999" is
        // refused as infinite.
        if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos ||
            text.find_first_of(".eE") == std::string::npos)
            return std::nullopt;
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
        return value;
    }

    static bool IsNumberType(TFieldType type) {
        // Whether the driver typed the column, from its first row, as a number of any kind,
        // booleans included.
        return IsIntegerType(type) || type == TFieldType::ftFloat ||
               type == TFieldType::ftCurrency || type == TFieldType::ftBoolean;
    }

    driver::TStoredKind ReadUndeclaredCell(int c, bool numbers, TCell& cell) {
        // A NULL leaves the cell unwritten and reports Null. Otherwise the text is tried as an
        // integer, then as a real, only when the driver saw a number. Text that is neither, like
        // "abc", is kept as text and makes the column text.
        std::string text;
        if (!GetLong(static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, text))
            return driver::TStoredKind::Null;
        if (numbers) {
            if (const auto integer = IntegerOf(text)) {
                cell.SetInt(*integer);
                return driver::TStoredKind::Integer;
            }
            if (const auto real = RealOf(text)) {
                cell.SetFloat(*real);
                return driver::TStoredKind::Real;
            }
        }
        cell.SetText(text);
        return driver::TStoredKind::Text;
    }

    void ReadCell(int c, TFieldType type, TCell& cell, const std::string& columnName) {
        const auto column = static_cast<SQLUSMALLINT>(c + 1);
        SQLLEN indicator = 0;
        // Integers and booleans are fetched as 64-bit integers, floats and date-times as doubles,
        // money and the rest as text. On NULL the cell is not written.
        switch (type) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftBoolean: {
            int64_t v = 0;
            Check(SQLGetData(stmt_, column, SQL_C_SBIGINT, &v, 0, &indicator), SQL_HANDLE_STMT,
                  stmt_);
            if (indicator != SQL_NULL_DATA) cell.SetInt(v);
            return;
        }
        case TFieldType::ftFloat: {
            double v = 0;
            Check(SQLGetData(stmt_, column, SQL_C_DOUBLE, &v, 0, &indicator), SQL_HANDLE_STMT,
                  stmt_);
            if (indicator != SQL_NULL_DATA) cell.SetFloat(v);
            return;
        }
        case TFieldType::ftDateTime: {
            SQL_TIMESTAMP_STRUCT ts{};
            Check(SQLGetData(stmt_, column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator),
                  SQL_HANDLE_STMT, stmt_);
            if (indicator != SQL_NULL_DATA)
                cell.SetFloat(EncodeDateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute,
                                             ts.second, static_cast<int>(ts.fraction / 1000000u)));
            return;
        }
        case TFieldType::ftCurrency: {
            std::string text;
            // Money is fetched as text and parsed by Currency::TryParse, so no digit is lost to a
            // double. Only when that refuses the text does the number strtod reads from its start
            // go through Currency::FromDouble. Text with no finite number at its start raises,
            // naming the column.
            if (!GetLong(column, SQL_C_CHAR, text)) return;
            auto value = Currency::TryParse(Trim(text));
            if (!value) {
                char* end = nullptr;
                const double d = std::strtod(text.c_str(), &end);
                if (end != text.c_str() && std::isfinite(d)) value = Currency::FromDouble(d);
            }
            if (!value)
                throw EConvertError("'" + text + "' er ikke et gyldig beløp i kolonnen " +
                                    columnName);
            // The cell holds the raw 1/10000 count.
            cell.SetInt(value->Raw());
            return;
        }
        default: {
            std::string text;
            // Blobs come as raw bytes, other text-like types as characters; a NULL leaves the cell
            // unwritten.
            if (GetLong(column, type == TFieldType::ftBlob ? SQL_C_BINARY : SQL_C_CHAR, text))
                cell.SetText(text);
            return;
        }
        }
    }

    // Set for the SQLite driver, whose expression columns are typed from their values.
    bool typesByFirstRow_;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    // Entry 0 belongs to ODBC parameter 1.
    std::vector<TParamBuffer> buffers_;
};

class TOdbcConnection final : public TSQLDriverConnection {
public:
    explicit TOdbcConnection(const TConnectionParams& params) {
        Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_HANDLE_ENV, env_);
        // The ODBC version has to be set on the environment before a connection handle is
        // allocated from it.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
        Check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_);
        const std::string timeout = params.Value("LoginTimeout");
        // No LoginTimeout line means 15 seconds. Text that is not a number gives 0, which ODBC
        // takes as no timeout. The same value also bounds the connection's other requests.
        const SQLULEN seconds = timeout.empty() ? 15 : std::strtoul(timeout.c_str(), nullptr, 10);
        SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, (SQLPOINTER)seconds, 0);
        SQLSetConnectAttr(dbc_, SQL_ATTR_CONNECTION_TIMEOUT, (SQLPOINTER)seconds, 0);
        const std::string connect = ConnectionString(params);
        const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS,
                                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            std::string message = Diagnostics(SQL_HANDLE_DBC, dbc_);
            // Handles are freed here, since the destructor does not run when the constructor
            // throws.
            Free();
            throw ESQLDriverError(message);
        }
        connected_ = true;
    }
    ~TOdbcConnection() override { Free(); }

    std::unique_ptr<TSQLStatement> Prepare(const std::string& sql) override {
        // Decided per statement from the cached DBMS name.
        return std::make_unique<TOdbcStatement>(dbc_, sql, SameText(DbmsName(), "SQLite"));
    }

    bool InTransaction() override {
        // For other products a transaction counts as open when autocommit is off, as
        // BeginTransaction sets it. SQL Server is asked through @@TRANCOUNT, which also counts
        // transactions begun by SQL statements.
        if (DbmsName() != "Microsoft SQL Server") {
            SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
            SQLGetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr);
            return autoCommit == SQL_AUTOCOMMIT_OFF;
        }
        TOdbcStatement stmt(dbc_, "SELECT @@TRANCOUNT");
        TClientDataSet result;
        stmt.Open(result);
        return !result.IsEmpty() && result.Fields(0).AsInteger() > 0;
    }

    void BeginTransaction() override {
        // With autocommit off the driver starts a transaction at the next statement, and it ends
        // only through EndTransaction.
        Check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF,
                                SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, dbc_);
    }
    void CommitTransaction() override { EndTransaction(SQL_COMMIT); }
    void RollbackTransaction() override { EndTransaction(SQL_ROLLBACK); }
    // Ends the transaction and goes back to committing every statement as it runs,
    // also when the end itself fails.
    void EndTransaction(SQLSMALLINT completion) {
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, completion);
        // Diagnostics are read before SQLSetConnectAttr runs, since that call clears the
        // connection handle's records. Autocommit is restored before raising.
        const std::string message = SQL_SUCCEEDED(rc) ? "" : Diagnostics(SQL_HANDLE_DBC, dbc_);
        SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON,
                          SQL_IS_UINTEGER);
        if (!message.empty()) throw ESQLDriverError(message);
    }

    std::string DbmsName() override {
        // Asked once per connection and cached. A failed SQLGetInfo leaves the name empty, so it
        // is asked again on the next call.
        if (dbmsName_.empty()) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT length = 0;
            SQLGetInfo(dbc_, SQL_DBMS_NAME, name, sizeof name, &length);
            dbmsName_ = reinterpret_cast<char*>(name);
        }
        return dbmsName_;
    }

    // The SQLite ODBC driver stands in for the server in tests; its store keeps the
    // procedures in PROSEDYRE like the native embedded store.
    bool HasStoredProcedures() override { return !SameText(DbmsName(), "SQLite"); }

    // SQLProcedureColumns gives the parameter name in column 4 and its kind in column 5.
    // Result-set columns are skipped; the rest keep the driver's order, with the return value
    // flagged. The handle is freed before any raise.
    std::vector<TProcParam> ProcedureParams(const std::string& schema,
                                            const std::string& name) override {
        std::vector<TProcParam> result;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_HANDLE_DBC, dbc_);
        SQLRETURN rc = SQLProcedureColumns(
            stmt, nullptr, 0, schema.empty() ? nullptr : (SQLCHAR*)schema.c_str(),
            schema.empty() ? 0 : SQL_NTS, (SQLCHAR*)name.c_str(), SQL_NTS, nullptr, 0);
        if (!SQL_SUCCEEDED(rc)) {
            std::string message = Diagnostics(SQL_HANDLE_STMT, stmt);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            throw ESQLDriverError(message);
        }
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            SQLCHAR column[256] = {0};
            SQLSMALLINT columnType = 0;
            SQLLEN indicator = 0;
            SQLGetData(stmt, 4, SQL_C_CHAR, column, sizeof column, &indicator);
            SQLGetData(stmt, 5, SQL_C_SSHORT, &columnType, 0, &indicator);
            if (columnType == SQL_RESULT_COL) continue;
            result.push_back({reinterpret_cast<char*>(column), columnType == SQL_RETURN_VALUE});
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return result;
    }

    // Builds an ODBC call escape from the catalog. For procedure p with a return value and inputs
    // @x and @y it is "{? = call [p](?,?)}". A "]" in a name is doubled, so "a]b" becomes
    // "[a]]b]". values go to catalog positions from firstIndex, the return value being position 0.
    int ExecProcedure(const std::string& schema, const std::string& name,
                      const std::vector<Variant>& values, int firstIndex) override {
        const std::vector<TProcParam> params = ProcedureParams(schema, name);
        const bool hasReturn = !params.empty() && params[0].IsReturnValue;
        std::string quoted = "[" + ReplaceAll(name, "]", "]]") + "]";
        if (!schema.empty()) quoted = "[" + ReplaceAll(schema, "]", "]]") + "]." + quoted;
        const size_t inputs = params.size() - (hasReturn ? 1 : 0);
        std::string call = hasReturn ? "{? = call " : "{call ";
        call += quoted;
        if (inputs > 0) {
            call += "(";
            for (size_t i = 0; i < inputs; ++i)
                call += i ? ",?" : "?";
            call += ")";
        }
        call += "}";
        // Raises when the values run past the last parameter. With three entries (return value
        // first), firstIndex 1 and two values, 1 + 2 = 3 passes, and the values bind ODBC
        // parameters 2 and 3.
        if (firstIndex + values.size() > params.size() && !values.empty())
            throw EListError("Prosedyren " + name + " har " + std::to_string(params.size()) +
                             " parametere; " + std::to_string(values.size()) +
                             " verdier gitt fra posisjon " + std::to_string(firstIndex));
        TOdbcStatement stmt(dbc_, call);
        SQLINTEGER returnValue = 0;
        SQLLEN returnIndicator = 0;
        // The return value is bound directly as an output integer, outside Bind, which binds
        // inputs only.
        if (hasReturn)
            Check(SQLBindParameter(stmt.Handle(), 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 10,
                                   0, &returnValue, 0, &returnIndicator),
                  SQL_HANDLE_STMT, stmt.Handle());
        for (size_t i = 0; i < values.size(); ++i)
            stmt.Bind(firstIndex + static_cast<int>(i), values[i], TBindKind::Default);
        stmt.Execute();
        // A NULL return value, or no declared one, gives 0.
        if (params.empty() || returnIndicator == SQL_NULL_DATA) return 0;
        return hasReturn ? returnValue : 0;
    }

private:
    static std::string ConnectionString(const TConnectionParams& params) {
        std::string s;
        auto add = [&s](const char* key, const std::string& value) {
            // Empty values add no attribute; others are braced only where Braced finds it needed.
            if (!value.empty()) s += std::string(key) + "=" + Braced(value) + ";";
        };
        // A data source names its server and port itself; FreeTDS refuses a server
        // next to a data source.
        const std::string dsn = params.Value("DSN");
        // With a DSN no DRIVER, SERVER or PORT is sent, even when those lines are present.
        if (!dsn.empty()) {
            add("DSN", dsn);
        } else {
            // An ODBCDriver line with an empty value sends no DRIVER at all; only a missing line
            // gives FreeTDS.
            add("DRIVER", params.Has("ODBCDriver") ? params.Value("ODBCDriver") : "FreeTDS");
            add("SERVER", params.Value("HostName"));
            add("PORT", params.Value("Port"));
        }
        add("DATABASE", params.Value("DataBase"));
        add("UID", params.Value("User_Name"));
        add("PWD", params.Value("Password"));
        add("ClientCharset", params.Value("ClientCharset"));
        for (const auto& line : params.Lines()) {
            const std::string name = NameOf(line);
            // "ODBC.Encrypt=yes" adds "Encrypt=yes;": the key goes as written and only its value
            // may be braced. A bare "ODBC." line is skipped.
            if (StartsText("ODBC.", name) && name.size() > 5)
                add(name.substr(5).c_str(), ValueOf(line));
        }
        return s;
    }

    // Handles are reset to null after freeing, so a second call does nothing. The connection
    // handle is freed before the environment it came from.
    void Free() {
        if (connected_) SQLDisconnect(dbc_);
        connected_ = false;
        if (dbc_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
        dbc_ = SQL_NULL_HDBC;
        env_ = SQL_NULL_HENV;
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    std::string dbmsName_;
};

} // namespace

// Connects in the constructor, so a failed connection raises here and no object is returned.
std::unique_ptr<TSQLDriverConnection> OpenOdbcDriver(const TConnectionParams& params) {
    return std::make_unique<TOdbcConnection>(params);
}

} // namespace sirko
