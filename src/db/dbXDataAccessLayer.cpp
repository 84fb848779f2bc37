// The concrete data access layer and its command class. Every statement is translated
// by the dialect helper, prepared once per connection and text, bound by position and
// run; a failing statement is logged with its SQL to the diagnostic log (never its
// values) and the driver's error goes on to the caller unchanged.
#include "dbXDataAccessLayer.h"

#include "DBHlpr.h"
#include "EmbeddedProcedure.h"
#include "SQLRecording.h"
#include "core/Text.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace sirko {

namespace {

// One registry row: the logical database name as given at registration and the connection it maps
// to, which the registry points at but does not own.
struct TRegistryEntry {
    std::string Name;
    TSQLConnection* Connection;
};

// The registry is a function-local static, so it is built on first use. Rows keep their
// registration order, and ConnectionByName depends on that order.
std::vector<TRegistryEntry>& Registry() {
    static std::vector<TRegistryEntry> registry;
    return registry;
}

// The current thread's id as text, used as the name of a private connection copy.
std::string ThreadIdText() {
    std::ostringstream out;
    out << std::this_thread::get_id();
    return out.str();
}

// Binds values[i] to statement parameter i; checks the count first so a short list
// fails here with the missing marker's name instead of running with NULLs.
void BindValues(TSQLStatement& stmt, const std::vector<std::string>& names,
                const std::vector<Variant>& values, const std::vector<TBindKind>& kinds) {
    // More values than markers fails with a list error carrying both counts. For example, 3 values
    // for a statement with 2 markers names (2) and 3.
    if (values.size() > names.size())
        throw EListError("Listeindeksen er utenfor grensene (" + std::to_string(names.size()) +
                         "): " + std::to_string(values.size()) +
                         " parameterverdier for en setning med " + std::to_string(names.size()) +
                         " parametere");
    // Fewer values than markers names the first marker without a value. With markers a, b, c and
    // two values, the message names 'c'.
    if (values.size() < names.size())
        throw EDatabaseError("Ingen verdi for parameteren '" + names[values.size()] + "'");
    // A kinds list shorter than the values, including the empty one the plain Exec and Open calls
    // pass, binds the rest as Default.
    for (size_t i = 0; i < values.size(); ++i)
        stmt.Bind(static_cast<int>(i), values[i], i < kinds.size() ? kinds[i] : TBindKind::Default);
}

// One shared empty list, so calls with no parameters can bind a reference without building a
// temporary each time.
const std::vector<Variant>& NoValues() {
    static const std::vector<Variant> none;
    return none;
}

// A cached statement goes back to rest however its run ends, so a failed fetch never
// keeps a read lock the point of sale would wait for.
struct TResetOnExit {
    TSQLStatement& Statement;
    // Reset runs on every exit from the scope, including a throw from Bind or Open.
    ~TResetOnExit() { Statement.Reset(); }
};

// The dialect's rewrite of a statement. It depends only on the text and the helper
// class, and the job runs the same few statements thousands of times, so rewrites are
// kept until the helper changes (bounded, since statements may carry literals).
std::string Translated(const std::string& sql) {
    static const TDBHelper* helper = nullptr;
    static std::string helperClass;
    static std::unordered_map<std::string, std::string> cache;
    const TDBHelper* current = DBHlpr();
    // The cache is dropped when the helper pointer changes or when the same object reports a
    // different class name. The first call always takes this path, because the stored pointer
    // starts null.
    if (current != helper || current->ClassName() != helperClass) {
        cache.clear();
        helper = current;
        helperClass = current->ClassName();
    }
    // A hit returns the stored rewrite without calling TranslateSQL again.
    if (const auto it = cache.find(sql); it != cache.end()) return it->second;
    // At 1024 entries the whole cache is emptied rather than evicting one entry, so memory stays
    // bounded when statements carry literals.
    if (cache.size() >= 1024) cache.clear();
    return cache.emplace(sql, current->TranslateSQL(sql)).first->second;
}

// Only the statement text and the driver's message are logged; the bound values never reach this
// function.
void LogFailure(const std::string& connectionName, const std::string& sql,
                const std::exception& error) {
    spdlog::error("[TdbXDataAccessLayer] {} feilet på {}: {}", sql, connectionName, error.what());
}

} // namespace

// ---- construction and the registry -------------------------------------------------

TdbXDataAccessLayer::TdbXDataAccessLayer(const std::string& connectionName)
    : TDataAccessLayer(connectionName) {
    // This opens the registered connection if it is closed, and raises EListError before the layer
    // is usable when the name is unknown.
    connection_ = ConnectionByName(connectionName);
    // The generator is seeded once per process from the steady clock, so layers created later draw
    // further numbers from the same sequence.
    static std::mt19937 random(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    layerId_ = std::to_string(std::uniform_int_distribution<int>(0, 123456788)(random));
}

TdbXDataAccessLayer::TdbXDataAccessLayer(const std::string& connectionName, TOwnConnectionTag)
    : TdbXDataAccessLayer(connectionName) {
    // The delegating constructor has already resolved the shared connection, so an unknown name
    // raises before any copy is made.
    const TSQLConnection& shared = *connection_;
    // The copy takes over the driver settings, the parameter lines and the after-connect hook, but
    // never the shared connection's open state. It is opened on its own here.
    ownConnection_ = std::make_unique<TSQLConnection>(ThreadIdText());
    ownConnection_->DriverName = shared.DriverName;
    ownConnection_->LibraryName = shared.LibraryName;
    ownConnection_->GetDriverFunc = shared.GetDriverFunc;
    ownConnection_->VendorLib = shared.VendorLib;
    ownConnection_->Params = shared.Params;
    ownConnection_->AfterConnect = shared.AfterConnect;
    // The copy must open without a login prompt, whatever the shared connection has set.
    ownConnection_->LoginPrompt = false;
    ownConnection_->Open();
    // From here on, every statement of this layer runs on the private copy. The copy is not
    // entered in the registry, and it is destroyed with the layer.
    connection_ = ownConnection_.get();
}

std::unique_ptr<TdbXDataAccessLayer>
TdbXDataAccessLayer::CreateOwnConnection(const std::string& connectionName) {
    // The private constructor is reached through new, because make_unique cannot call it from
    // outside the class.
    return std::unique_ptr<TdbXDataAccessLayer>(
        new TdbXDataAccessLayer(connectionName, TOwnConnectionTag{}));
}

TdbXDataAccessLayer::~TdbXDataAccessLayer() = default;

void TdbXDataAccessLayer::RegisterConnection(const std::string& name, TSQLConnection* connection) {
    // Duplicates are not rejected. ConnectionByName answers the earliest row whose name matches.
    Registry().push_back({name, connection});
}

void TdbXDataAccessLayer::UnregisterConnection(TSQLConnection* connection) {
    // A null pointer is ignored. Otherwise every row holding that connection is removed, under
    // whatever name it was registered.
    if (!connection) return;
    auto& registry = Registry();
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [connection](const TRegistryEntry& e) {
                                      return e.Connection == connection;
                                  }),
                   registry.end());
}

TSQLConnection* TdbXDataAccessLayer::ConnectionByName(const std::string& name) {
    for (const auto& entry : Registry()) {
        // Names compare without regard to case. The first match is opened before it is returned.
        if (SameText(entry.Name, name)) {
            entry.Connection->Open();
            return entry.Connection;
        }
    }
    throw EListError("Ingen databasetilkobling er registrert med navnet '" + name + "'");
}

TDataAccessLayerClass TdbXDataAccessLayer::Factory() {
    // Each call of the returned factory builds a layer on the shared connection, never on a
    // private copy.
    return [](const std::string& name) -> std::unique_ptr<TDataAccessLayer> {
        return std::make_unique<TdbXDataAccessLayer>(name);
    };
}

// ---- statements ---------------------------------------------------------------------

void TdbXDataAccessLayer::RunQuery(const std::string& sql, const std::vector<Variant>& values,
                                   const std::vector<TBindKind>& kinds, TClientDataSet& target) {
    // The recording keeps the program's own dialect, before translation. The failure log below
    // gets the translated text.
    RecordSentStatement({TSentKind::Query, ConnectionName(), sql});
    const std::string translated = Translated(sql);
    try {
        auto prepared = connection_->PrepareCached(translated);
        // The reset guard is declared after PrepareCached succeeds. It is destroyed before the
        // catch block runs, so the statement is reset before the failure is logged.
        TResetOnExit reset{*prepared.Statement};
        BindValues(*prepared.Statement, *prepared.ParamNames, values, kinds);
        prepared.Statement->Open(target);
    } catch (const std::exception& e) {
        LogFailure(ConnectionName(), translated, e);
        // The log happens here, then the original exception is rethrown unchanged.
        throw;
    }
}

void TdbXDataAccessLayer::RunStatement(const std::string& sql, const std::vector<Variant>& values,
                                       const std::vector<TBindKind>& kinds) {
    // This is the same path as RunQuery, but it ends in Execute instead of filling a dataset.
    RecordSentStatement({TSentKind::Statement, ConnectionName(), sql});
    const std::string translated = Translated(sql);
    try {
        auto prepared = connection_->PrepareCached(translated);
        TResetOnExit reset{*prepared.Statement};
        BindValues(*prepared.Statement, *prepared.ParamNames, values, kinds);
        prepared.Statement->Execute();
    } catch (const std::exception& e) {
        LogFailure(ConnectionName(), translated, e);
        throw;
    }
}

std::vector<std::string> TdbXDataAccessLayer::ParamNamesOf(const std::string& sql) const {
    // Markers are read from the translated text, so their order matches the positions BindValues
    // uses in RunQuery and RunStatement.
    return ParseSQLParams(Translated(sql)).ParamNames;
}

bool TdbXDataAccessLayer::InTransaction() {
    return connection_->InTransaction();
}

std::unique_ptr<TClientDataSet> TdbXDataAccessLayer::OpenQuery(const std::string& sql) {
    return OpenQueryParams(sql, std::nullopt);
}

std::unique_ptr<TClientDataSet> TdbXDataAccessLayer::OpenQueryParams(const std::string& sql,
                                                                     const TParams& params) {
    auto result = CreateDataSet();
    // An empty parameter option binds no values, so any statement that has markers fails in
    // BindValues.
    RunQuery(sql, params ? *params : NoValues(), {}, *result);
    return result;
}

void TdbXDataAccessLayer::ExecSQL(const std::string& sql) {
    ExecSQLParams(sql, std::nullopt);
}

void TdbXDataAccessLayer::ExecSQLParams(const std::string& sql, const TParams& params) {
    RunStatement(sql, params ? *params : NoValues(), {});
}

void TdbXDataAccessLayer::ExecSQLMemo(const std::string& sql, const TParams& params,
                                      const std::vector<int>& memoPositions) {
    if (!params) {
        RunStatement(sql, NoValues(), {});
        return;
    }
    // The values are copied, so the caller's list keeps its original types.
    std::vector<Variant> values = *params;
    std::vector<TBindKind> kinds(values.size(), TBindKind::Default);
    for (int position : memoPositions) {
        // Positions that are negative, out of range, or hold a null are skipped. For example, with
        // 3 values and memo positions {1, 5}, only position 1 changes.
        if (position < 0 || static_cast<size_t>(position) >= values.size() ||
            values[position].IsNull())
            continue;
        // Each chosen value is turned into its string form and bound as Memo. Every other position
        // stays Default.
        values[position] = Variant(values[position].AsString());
        kinds[position] = TBindKind::Memo;
    }
    RunStatement(sql, values, kinds);
}

int TdbXDataAccessLayer::ExecProc(const std::string& procName, const TParams& params) {
    const std::vector<Variant>& values = params ? *params : NoValues();
    TSQLDriverConnection& driver = connection_->Driver();
    RecordSentStatement(
        {TSentKind::Procedure, ConnectionName(), procName, static_cast<int>(values.size())});
    if (!driver.HasStoredProcedures()) {
        // The embedded runner runs this layer's own statements while the pause object is alive.
        const TRecordingPause bodyIsNotSent;
        return TEmbeddedProcedureRunner(*this).Run(procName, values);
    }
    try {
        // On a connection whose driver name is MSSQL the procedure is called in the dbo schema; on
        // any other driver, with an empty schema.
        const std::string schema = SameText(connection_->DriverName, "MSSQL") ? "dbo" : "";
        return driver.ExecProcedure(schema, procName, values, DBHlpr()->FirstProcParamIndex());
    } catch (const std::exception& e) {
        // The log names the procedure rather than a statement text.
        LogFailure(ConnectionName(), "prosedyren " + procName, e);
        throw;
    }
}

// ---- transaction marks ----------------------------------------------------------------

int TdbXDataAccessLayer::TransactionId() {
    // The id is computed on first use and then kept, so every trace mark from one layer carries
    // the same id.
    if (transactionId_ == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const TDateTime now = Now();
        // The id is the fraction of the current day times 10^8. At noon the fraction is 0.5,
        // giving 50000000.
        transactionId_ = static_cast<int>((now - std::floor(now)) * 100000000.0);
    }
    return transactionId_;
}

void TdbXDataAccessLayer::AddTraceMark(const char* word) {
    const int id = TransactionId();
    // Each mark has the form "<layer id> <word> <transaction id>".
    trace_.push_back(layerId_ + " " + word + " " + std::to_string(id));
}

void TdbXDataAccessLayer::MarkUnitStart() {
    AddTraceMark("Start");
}
void TdbXDataAccessLayer::MarkUnitCommit() {
    AddTraceMark("Commit");
}
void TdbXDataAccessLayer::MarkUnitRollback() {
    AddTraceMark("Rollback");
}

namespace {

// Rolls back in its destructor unless committed; a failing rollback is logged, since a
// destructor must not raise and the connection ends the transaction when it closes.
class TdbXDatabaseTransaction final : public TDatabaseTransaction {
public:
    explicit TdbXDatabaseTransaction(TSQLConnection& connection) : connection_(connection) {
        // The transaction begins as soon as the object is built, so owning the object means a
        // transaction is open.
        connection_.BeginTransaction();
    }
    ~TdbXDatabaseTransaction() override {
        // A committed transaction is left alone. Any other path, including a thrown exception,
        // rolls back.
        if (committed_) return;
        try {
            connection_.RollbackTransaction();
        } catch (const std::exception& e) {
            spdlog::warn("Tilbakerulling på tilkoblingen '{}' feilet: {}", connection_.Name,
                         e.what());
        }
    }
    void Commit() override {
        connection_.CommitTransaction();
        // The flag is set only after CommitTransaction returns. If the commit throws, the
        // destructor still tries a rollback.
        committed_ = true;
    }

private:
    TSQLConnection& connection_;
    bool committed_ = false;
};

} // namespace

std::unique_ptr<TDatabaseTransaction> TdbXDataAccessLayer::BeginDatabaseTransaction() {
    // The connection is opened first, because BeginTransaction is called on it straight away in
    // the constructor.
    connection_->Open();
    return std::make_unique<TdbXDatabaseTransaction>(*connection_);
}

std::unique_ptr<TDbSqlCommand> TdbXDataAccessLayer::CreateCommand(const std::string& sql) {
    return std::make_unique<TDbSqlCommanddbX>(*this, sql);
}

void TdbXDataAccessLayer::CloseConnection() {
    // Closing only when connected makes repeated calls harmless.
    if (connection_->Connected()) connection_->Close();
}

std::unique_ptr<TClientDataSet> TdbXDataAccessLayer::CreateDataSet() {
    return std::make_unique<TClientDataSet>();
}

// ---- the command ----------------------------------------------------------------------

TDbSqlCommanddbX::TDbSqlCommanddbX(TdbXDataAccessLayer& layer, const std::string& sql)
    : TDbSqlCommand(layer), dbxLayer_(layer), dataSet_(layer.CreateDataSet()) {
    // SetSQL reads the markers through the layer, so a command built on one connection resolves
    // them with the same dialect rewrite.
    SetSQL(sql);
}

TDbSqlCommanddbX::~TDbSqlCommanddbX() {
    // An open dataset is closed when the command is destroyed. After ReleaseDataSet, that dataset
    // is the caller's, and only its replacement is checked here.
    if (dataSet_ && dataSet_->Active()) dataSet_->Close();
}

void TDbSqlCommanddbX::SetSQL(const std::string& sql) {
    sql_ = sql;
    paramNames_ = dbxLayer_.ParamNamesOf(sql);
    // Changing the SQL drops every earlier binding. Each marker starts unbound until it is set
    // again.
    params_.assign(paramNames_.size(), TParam{});
}

TDbSqlCommanddbX::TParam& TDbSqlCommanddbX::Param(int position) {
    // An out-of-range position raises a list error and leaves the stored bindings as they were.
    if (position < 0 || static_cast<size_t>(position) >= params_.size())
        throw EListError("Listeindeksen er utenfor grensene (" + std::to_string(position) + ")");
    return params_[static_cast<size_t>(position)];
}

void TDbSqlCommanddbX::SetParamAsBoolean(bool value, int position) {
    // A boolean is stored as "T" or "F", the same text FieldAsBoolean tests for.
    SetParamAsString(value ? "T" : "F", position);
}
void TDbSqlCommanddbX::SetParamAsCurrency(int position, Currency value) {
    Param(position) = {Variant(value), TBindKind::Default, true};
}
void TDbSqlCommanddbX::SetParamAsDate(int position, TDateTime value) {
    // Only the date part is kept, and the time is cut off before binding.
    Param(position) = {Variant::FromDateTime(DateOf(value)), TBindKind::Default, true};
}
void TDbSqlCommanddbX::SetParamAsDateTime(int position, TDateTime value) {
    Param(position) = {Variant::FromDateTime(value), TBindKind::Default, true};
}
void TDbSqlCommanddbX::SetParamAsFloat(int position, double value) {
    Param(position) = {Variant(value), TBindKind::Default, true};
}
void TDbSqlCommanddbX::SetParamAsInteger(int value, int position) {
    Param(position) = {Variant(value), TBindKind::Default, true};
}
void TDbSqlCommanddbX::SetParamAsSmallInt(int value, int position) {
    // The value is cut to 16 bits before binding. For example, 70000 becomes 4464, because 70000 −
    // 65536 = 4464.
    Param(position) = {Variant(static_cast<int>(static_cast<int16_t>(value))), TBindKind::Default,
                       true};
}
void TDbSqlCommanddbX::SetParamAsString(const std::string& value, int position) {
    Param(position) = {Variant(value), TBindKind::Default, true};
}
void TDbSqlCommanddbX::SetParamAsVariant(const Variant& value, int position) {
    Param(position) = {value, TBindKind::Default, true};
}
void TDbSqlCommanddbX::SetParamAsBlob(const std::string& bytes, int position) {
    // The bytes are bound with the Blob kind. The string is used only as a byte container.
    Param(position) = {Variant(TBytes{bytes}), TBindKind::Blob, true};
}
void TDbSqlCommanddbX::SetParamAsMemo(const std::string& value, int position) {
    Param(position) = {Variant(value), TBindKind::Memo, true};
}
void TDbSqlCommanddbX::SetParamNull(bool isNull, int position) {
    TParam& p = Param(position);
    // Passing true binds a NULL. Passing false marks the position unbound and keeps the old value,
    // so Open and Execute raise until the position is set again.
    if (isNull) p.Value = Variant::Null();
    p.Bound = isNull;
}
void TDbSqlCommanddbX::ClearParam(int position) {
    // The position returns to unbound with a Default kind.
    Param(position) = TParam{};
}

const TField& TDbSqlCommanddbX::Field(int position) {
    // Reading a field before Open, or after ReleaseDataSet, raises a database error rather than
    // touching an empty dataset.
    if (!dataSet_->Active()) throw EDatabaseError("Kommandoen har ikke noe åpent datasett");
    if (position < 0 || position >= dataSet_->FieldCount())
        throw EListError("Listeindeksen er utenfor grensene (" + std::to_string(position) + ")");
    return dataSet_->Fields(position);
}

bool TDbSqlCommanddbX::FieldAsBoolean(int position) {
    // Only the exact text "T" counts as true. Any other text, such as "t" or "1", reads as false.
    return Field(position).AsString() == "T";
}
Currency TDbSqlCommanddbX::FieldAsCurrency(int position) {
    return Field(position).AsCurrency();
}
TDateTime TDbSqlCommanddbX::FieldAsDate(int position) {
    return DateOf(Field(position).AsDateTime());
}
TDateTime TDbSqlCommanddbX::FieldAsDateTime(int position) {
    return Field(position).AsDateTime();
}
double TDbSqlCommanddbX::FieldAsFloat(int position) {
    return Field(position).AsFloat();
}
int TDbSqlCommanddbX::FieldAsInteger(int position) {
    return Field(position).AsInteger();
}
int16_t TDbSqlCommanddbX::FieldAsSmallInt(int position) {
    // The integer is cut to 16 bits, the same way SetParamAsSmallInt cuts it on the way in.
    return static_cast<int16_t>(Field(position).AsInteger());
}
std::string TDbSqlCommanddbX::FieldAsString(int position) {
    return Field(position).AsString();
}
Variant TDbSqlCommanddbX::FieldAsVariant(int position) {
    return Field(position).AsVariant();
}

bool TDbSqlCommanddbX::Eof() {
    // An inactive dataset counts as the end, so a read loop that never opened anything ends at
    // once.
    return !dataSet_->Active() || dataSet_->Eof();
}

int TDbSqlCommanddbX::ParamIndex(const std::string& name) {
    // Names compare without regard to case. When a marker name repeats, the first position is
    // returned; a name that is not found gives -1.
    for (size_t i = 0; i < paramNames_.size(); ++i)
        if (SameText(paramNames_[i], name)) return static_cast<int>(i);
    return -1;
}

int TDbSqlCommanddbX::FieldIndex(const std::string& name) {
    // Field names come from the dataset's field definitions.
    const auto& defs = dataSet_->FieldDefs();
    for (size_t i = 0; i < defs.size(); ++i)
        if (SameText(defs[i].Name, name)) return static_cast<int>(i);
    return -1;
}

void TDbSqlCommanddbX::CheckAllBound() const {
    // The error names the first unbound position in marker order.
    for (size_t i = 0; i < params_.size(); ++i)
        if (!params_[i].Bound)
            throw EDatabaseError("Ingen verdi for parameteren '" + paramNames_[i] + "'");
}

void TDbSqlCommanddbX::CollectBoundValues(std::vector<Variant>& values,
                                          std::vector<TBindKind>& kinds) const {
    // Nothing is collected until every position is bound, so the layer never receives a partial
    // list.
    CheckAllBound();
    for (const auto& p : params_) {
        values.push_back(p.Value);
        kinds.push_back(p.Kind);
    }
}

void TDbSqlCommanddbX::Open() {
    std::vector<Variant> values;
    std::vector<TBindKind> kinds;
    CollectBoundValues(values, kinds);
    // A missing dataset is replaced before running the query. The next query then fills the
    // command's current dataset.
    if (!dataSet_) dataSet_ = dbxLayer_.CreateDataSet();
    dbxLayer_.RunQuery(sql_, values, kinds, *dataSet_);
}

void TDbSqlCommanddbX::Execute() {
    std::vector<Variant> values;
    std::vector<TBindKind> kinds;
    CollectBoundValues(values, kinds);
    dbxLayer_.RunStatement(sql_, values, kinds);
}

std::unique_ptr<TClientDataSet> TDbSqlCommanddbX::ReleaseDataSet() {
    // The command gives up ownership before the dataset moves. The empty replacement keeps
    // DataSet() callable, and Field then raises because the replacement is not active.
    SetOwnsDataSet(false);
    auto result = std::move(dataSet_);
    dataSet_ = dbxLayer_.CreateDataSet();
    return result;
}

} // namespace sirko
