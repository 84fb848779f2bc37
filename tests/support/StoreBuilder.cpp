// The test store builder. It goes through the program's own start-up pieces (the
// connections module creates the default files from the embedded schema and opens
// and attaches them) so that a test runs against the store the program would use,
// and writes rows through the store's row writers with bound values only.
#include "support/StoreBuilder.h"

#include "core/Exceptions.h"
#include "core/SirkoApplication.h"
#include "core/Text.h"
#include "db/DBFunksjoner.h"
#include "db/DBHlpr.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"

#include <cstdlib>
#include <filesystem>

namespace sirko::testing {

namespace {

// Creates a new, uniquely named folder by letting mkdtemp replace the XXXXXX in the pattern, and
// throws if it cannot. The returned path ends in a slash so that DataFile can append "data/"
// directly.
std::string MakeTempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zuridirad-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw Exception("cannot create a temporary program folder");
    return pattern + "/";
}

} // namespace

// Members are initialised in the order the class declares them, not the order listed here. Because
// exePath_ is built from folder_, folder_ must stay declared before it. defaultDay_ keeps only the
// date part of the given day.
TStoreBuilder::TStoreBuilder(TDateTime defaultDay)
    : defaultDay_(DateOf(defaultDay)), folder_(MakeTempFolder()),
      exePath_(SirkoApplication().ExePath, folder_), layerClass_(DataAccessLayerClass),
      funksjonerClass_(DBFunksjonerClass) {
    // If anything below throws, the constructor never completes and the destructor will not run.
    // The catch block therefore has to undo the connections and the folder itself before
    // rethrowing.
    try {
        // FreeDBHlpr is called here before connecting and again in the destructor, so the builder
        // both starts and ends with the helper freed.
        FreeDBHlpr();
        connections_ = std::make_unique<TdmdbxMain>();
        // Connects the databases numbered 0, 1 and 2.
        for (int i = 0; i < 3; ++i)
            connections_->ConnectDatabase(i, false);
        // The program-wide layer class is switched only after the connections are open.
        DataAccessLayerClass = TdbXDataAccessLayer::Factory();
    } catch (...) {
        // Connections are released before the folder is removed, so their files are closed first.
        connections_.reset();
        // The error_code overload keeps a failed removal from throwing over the exception being
        // rethrown.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        throw;
    }
}

// Teardown runs in dependency order: the row writer (which holds layers), then the layers, then
// the connections they use. Only after that are the helper freed and the folder removed. Removal
// errors are ignored.
TStoreBuilder::~TStoreBuilder() {
    rader_.reset();
    layers_.clear();
    connections_.reset();
    FreeDBHlpr();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

// For example, "Sirko" gives folder_ + "data/Sirko.db".
std::string TStoreBuilder::DataFile(const std::string& databaseName) const {
    return folder_ + "data/" + databaseName + ".db";
}

// The cache key is upper-cased, so "sirko" and "Sirko" share one layer. That layer is created on
// first use with the spelling given at that first call.
TDataAccessLayer& TStoreBuilder::Layer(const std::string& databaseName) {
    auto& layer = layers_[UpperCase(databaseName)];
    if (!layer) layer = std::make_unique<TdbXDataAccessLayer>(databaseName);
    return *layer;
}

std::unique_ptr<TClientDataSet> TStoreBuilder::Query(const std::string& sql, const TParams& params,
                                                     const std::string& databaseName) {
    return Layer(databaseName).OpenQueryParams(sql, params);
}

void TStoreBuilder::Exec(const std::string& sql, const TParams& params,
                         const std::string& databaseName) {
    Layer(databaseName).ExecSQLParams(sql, params);
}

// Returns the first column of the first row, or Null when the query gives no rows.
Variant TStoreBuilder::Scalar(const std::string& sql, const TParams& params,
                              const std::string& databaseName) {
    auto ds = Query(sql, params, databaseName);
    return ds->Eof() ? Variant::Null() : ds->Fields(0).AsVariant();
}

// The row writer is created on the first write and bound to the "Sirko" and "SirkoStoreVaresalg"
// layers and the default day. Those layers are then reused by Query and Exec.
rader::TButikkRader& TStoreBuilder::Rader() {
    if (!rader_)
        rader_ = std::make_unique<rader::TButikkRader>(Layer("Sirko"), Layer("SirkoStoreVaresalg"),
                                                       defaultDay_);
    return *rader_;
}

// Every Add and Set method from here to the end forwards to the row writer through Rader(), which
// creates the writer if needed. The int results are whatever the writer returns.
int TStoreBuilder::AddBong(TBong bong) {
    return Rader().AddBong(std::move(bong));
}

int TStoreBuilder::AddKasseOppgjoer(TOppgjoer oppgjoer) {
    return Rader().AddKasseOppgjoer(std::move(oppgjoer));
}

int TStoreBuilder::AddKassererOppgjoer(TOppgjoer oppgjoer) {
    return Rader().AddKassererOppgjoer(std::move(oppgjoer));
}

int TStoreBuilder::AddDagsOppgjoer(TOppgjoer oppgjoer) {
    return Rader().AddDagsOppgjoer(std::move(oppgjoer));
}

void TStoreBuilder::AddGenFelt(const std::string& prefix, int znr, int feltNr, double verdi,
                               const std::string& feltData1, const std::string& feltData2) {
    Rader().AddGenFelt(prefix, znr, feltNr, verdi, feltData1, feltData2);
}

int TStoreBuilder::AddDazirazuzsOppgjoer(TDazirazuzsOppgjoer oppgjoer) {
    return Rader().AddDazirazuzsOppgjoer(std::move(oppgjoer));
}

void TStoreBuilder::AddDazirazuzsLinje(TDazirazuzsLinje linje) {
    Rader().AddDazirazuzsLinje(std::move(linje));
}

void TStoreBuilder::SetParameter(const std::string& navn, const std::string& verdi,
                                 int parameterType, int kategori) {
    Rader().SetParameter(navn, verdi, parameterType, kategori);
}

void TStoreBuilder::AddRapport(const TRapportDef& rapport) {
    Rader().AddRapport(rapport);
}

void TStoreBuilder::AddKolonne(const TKolonneDef& kolonne) {
    Rader().AddKolonne(kolonne);
}

void TStoreBuilder::AddSQL(const TSQLDef& sql) {
    Rader().AddSQL(sql);
}

void TStoreBuilder::SetSystemoppsett(const TSystemoppsett& oppsett) {
    Rader().SetSystemoppsett(oppsett);
}

void TStoreBuilder::AddUtsalgssted(int nr, const std::string& navn, const std::string& gln) {
    Rader().AddUtsalgssted(nr, navn, gln);
}

void TStoreBuilder::AddAvdeling(int nr, const std::string& navn, std::optional<int> kontoNr) {
    Rader().AddAvdeling(nr, navn, kontoNr);
}

void TStoreBuilder::AddVare(const TVare& vare) {
    Rader().AddVare(vare);
}

void TStoreBuilder::AddBetalingsmiddel(int nr, const std::string& navn, int kontoNr, bool kontant) {
    Rader().AddBetalingsmiddel(nr, navn, kontoNr, kontant);
}

void TStoreBuilder::AddVaregruppe(int nr, const std::string& navn, std::optional<int> avdelingsNr) {
    Rader().AddVaregruppe(nr, navn, avdelingsNr);
}

void TStoreBuilder::AddKonto(int kontoNr, const std::string& navn) {
    Rader().AddKonto(kontoNr, navn);
}

void TStoreBuilder::AddAnsatt(int ansattNr, int kassererNr, const std::string& fornavn,
                              const std::string& etternavn) {
    Rader().AddAnsatt(ansattNr, kassererNr, fornavn, etternavn);
}

void TStoreBuilder::AddBankkort(int typeNr, const std::string& navn) {
    Rader().AddBankkort(typeNr, navn);
}

void TStoreBuilder::AddNode(int nodeNr, const std::string& skriver, const std::string& skuff) {
    Rader().AddNode(nodeNr, skriver, skuff);
}

} // namespace sirko::testing
