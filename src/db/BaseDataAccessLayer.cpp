// The base answers of the data access contract: false, no dataset and do-nothing for
// the operations the contract gives the base, EAbstractError for the ones a concrete
// layer must supply.
#include "BaseDataAccessLayer.h"

namespace sirko {

// Empty until start-up assigns it; CreateDataAccessLayer checks for that first, so a missing
// assignment surfaces as this module's own Exception and not as a call on an empty std::function.
TDataAccessLayerClass DataAccessLayerClass;

// Each call makes a new layer the caller owns; the connection name is passed through unchanged to
// whatever factory was installed.
std::unique_ptr<TDataAccessLayer> CreateDataAccessLayer(const std::string& connectionName) {
    if (!DataAccessLayerClass)
        throw Exception("Ingen datatilgangsklasse er valgt (DataAccessLayerClass)");
    return DataAccessLayerClass(connectionName);
}

TDataAccessLayer::TDataAccessLayer(std::string connectionName)
    : connectionName_(std::move(connectionName)) {}

TDataAccessLayer::~TDataAccessLayer() = default;

bool TDataAccessLayer::InTransaction() {
    return false;
}
// The base cannot name its own concrete class, so asking it for a factory raises EAbstractError; a
// concrete layer returns a factory that builds layers like itself.
TDataAccessLayerClass TDataAccessLayer::LayerClass() const {
    throw EAbstractError();
}
std::unique_ptr<TClientDataSet> TDataAccessLayer::OpenQuery(const std::string&) {
    throw EAbstractError();
}
std::unique_ptr<TClientDataSet> TDataAccessLayer::OpenQueryParams(const std::string&,
                                                                  const TParams&) {
    // The base hands back a null pointer, not an empty dataset; an empty one is what CreateDataSet
    // gives.
    return nullptr;
}
void TDataAccessLayer::ExecSQL(const std::string&) {
    throw EAbstractError();
}
// Unlike ExecSQL, the parameterised and memo forms silently drop the statement in the base, so a
// recording test layer overrides only these.
void TDataAccessLayer::ExecSQLParams(const std::string&, const TParams&) {}
void TDataAccessLayer::ExecSQLMemo(const std::string&, const TParams&, const std::vector<int>&) {}
int TDataAccessLayer::ExecProc(const std::string&, const TParams&) {
    throw EAbstractError();
}
void TDataAccessLayer::MarkUnitStart() {}
void TDataAccessLayer::MarkUnitCommit() {}
void TDataAccessLayer::MarkUnitRollback() {}
std::unique_ptr<TDatabaseTransaction> TDataAccessLayer::BeginDatabaseTransaction() {
    throw EAbstractError();
}
std::unique_ptr<TDbSqlCommand> TDataAccessLayer::CreateCommand(const std::string&) {
    throw EAbstractError();
}
void TDataAccessLayer::CloseConnection() {
    throw EAbstractError();
}
// A fresh, empty TClientDataSet that the caller owns.
std::unique_ptr<TClientDataSet> TDataAccessLayer::CreateDataSet() {
    return std::make_unique<TClientDataSet>();
}

// Position comes first here but second on the command's setter, so the two are swapped on the way
// through.
void TDbSqlCommandParam::Set(int position, const Variant& value) {
    command_.SetParamAsVariant(value, position);
}
Variant TDbSqlCommandField::Get(int position) const {
    return command_.FieldAsVariant(position);
}

// params_ and fields_ store the reference to *this while the command is still being built; their
// shown constructors only keep it and call nothing on it.
TDbSqlCommand::TDbSqlCommand(TDataAccessLayer& layer)
    : params_(*this), fields_(*this), layer_(layer) {}
TDbSqlCommand::~TDbSqlCommand() = default;

} // namespace sirko
