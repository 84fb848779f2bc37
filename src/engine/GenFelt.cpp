// Statements of the generic field store. Table and key names come from the program's
// own prefixes; every value is a bound parameter.
#include "GenFelt.h"

#include "core/Exceptions.h"
#include "core/Text.h"

namespace sirko {

namespace {

// This turns a date into its bound parameter value.
Variant D(TDateTime t) {
    return Variant::FromDateTime(t);
}

} // namespace

// A store owns a layer only when it gets a non-null and callable layer class. Otherwise lag_ stays
// null, and every statement raises an error through Db until SettLag is called.
TBaseGenFelt::TBaseGenFelt(const TDataAccessLayerClass* lagKlasse,
                           const std::string& databaseNavn) {
    if (lagKlasse && *lagKlasse) {
        eidLag_ = (*lagKlasse)(databaseNavn);
        lag_ = eidLag_.get();
    }
}

TBaseGenFelt::~TBaseGenFelt() = default;

// The owned layer is dropped before the borrowed one is taken. The caller must keep the borrowed
// layer alive while the store uses it.
void TBaseGenFelt::SettLag(TDataAccessLayer* lag) {
    eidLag_.reset();
    lag_ = lag;
}

// Every statement of the store family goes through here, so a store without a layer fails at its
// first use rather than at construction.
TDataAccessLayer& TBaseGenFelt::Db() const {
    if (!lag_) throw Exception("Generiske felter: lageret har ikke noe datalag");
    return *lag_;
}

// Inserts and deletes run through two separate virtual calls. Both currently pass the statement
// and its values to the layer unchanged.
void TBaseGenFelt::UtfoerInsert(const std::string& sql, const TParams& params) {
    Db().ExecSQLParams(sql, params);
}

void TBaseGenFelt::UtfoerSletting(const std::string& sql, const TParams& params) {
    Db().ExecSQLParams(sql, params);
}

// The std::nullopt is passed as the parameter set, so the statement runs with no bound values.
double TBaseGenFelt::HentTall(const std::string& sql) {
    return HentTallMedParametre(sql, std::nullopt);
}

double TBaseGenFelt::HentTallMedParametre(const std::string& sql, const TParams& params) {
    auto ds = Db().OpenQueryParams(sql, params);
    // No dataset, no row, no column or a NULL first value all read 0. A SUM over no matching rows
    // therefore gives 0.
    if (!ds || ds->IsEmpty() || ds->FieldCount() == 0 || ds->Fields(0).IsNull()) return 0;
    return ds->Fields(0).AsFloat();
}

// The procedure's result is returned as an int. NesteGenFeltId relies on it for new keys.
int TBaseGenFelt::KjoerProsedyre(const std::string& navn) {
    return Db().ExecProc(navn, std::nullopt);
}

// This gives a plain store with no table prefix and no layout object.
std::unique_ptr<TBaseGenFelt> TBaseGenFelt::LagGenFelt(const TDataAccessLayerClass* lagKlasse,
                                                       const std::string& databaseNavn) {
    return std::make_unique<TBaseGenFelt>(lagKlasse, databaseNavn);
}

int TBaseOppgjoerGenFelt::NesteGenFeltId() {
    // The procedure name is built from the prefix, so each settlement kind takes its keys from its
    // own procedure.
    return KjoerProsedyre("GET_" + tabellprefiks_ + "GENFELTID");
}

// The store takes ownership of the layout object. KrevUtforming forwards the layout-dependent
// calls to it.
void TBaseOppgjoerGenFelt::SettUtforming(std::unique_ptr<TBaseOppgjoerGenFelt> utforming) {
    utforming_ = std::move(utforming);
}

// Only a store that has been given a layout object (as LagOppgjoerGenFelt does) can forward these
// calls.
TBaseOppgjoerGenFelt& TBaseOppgjoerGenFelt::KrevUtforming() const {
    if (!utforming_)
        throw Exception("Generiske felter for " + tabellprefiks_ +
                        ": lageret er laget uten tabellutforming (bruk LagOppgjoerGenFelt)");
    return *utforming_;
}

double TBaseOppgjoerGenFelt::HentVerdi(int feltNr, int znr, const std::string& feltData1,
                                       const std::string& feltData2) {
    return KrevUtforming().HentVerdi(feltNr, znr, feltData1, feltData2);
}

void TBaseOppgjoerGenFelt::LagreVerdiMedData(int feltNr, int znr, const std::string& feltData1,
                                             const std::string& feltData2, double verdi) {
    KrevUtforming().LagreVerdiMedData(feltNr, znr, feltData1, feltData2, verdi);
}

// This sums every row of the field on that settlement, whatever its qualifiers are.
double TBaseOppgjoerGenFelt::SumFelt(int feltNr, int znr) {
    return HentTallMedParametre("SELECT SUM(verdi1) FROM " + Tabell() +
                                    " WHERE feltnr=:nr AND znr=:znr",
                                std::vector<Variant>{feltNr, znr});
}

// Settlements count when their date lies in the period with both ends included. The values are
// listed in the order of the markers: feltnr, fradato, tildato.
double TBaseOppgjoerGenFelt::HentSumPeriode(int feltNr, TDateTime fraDato, TDateTime tilDato) {
    return HentTallMedParametre("SELECT SUM(verdi1) FROM " + Tabell() +
                                    " WHERE feltnr=:feltnr AND znr in (SELECT znr FROM " +
                                    tabellprefiks_ +
                                    " WHERE oppgjoerfordato >= :fradato and oppgjoerfordato <= "
                                    ":tildato)",
                                std::vector<Variant>{feltNr, D(fraDato), D(tilDato)});
}

// ansattnr comes last among the values because its marker comes last in the text.
double TBaseOppgjoerGenFelt::HentSumPeriodeAnsatt(int feltNr, int ansattNr, TDateTime fraDato,
                                                  TDateTime tilDato) {
    return HentTallMedParametre(
        "SELECT SUM(verdi1) FROM " + Tabell() +
            " WHERE feltnr=:feltnr AND znr in (SELECT znr FROM " + tabellprefiks_ +
            " WHERE oppgjoerfordato >= :fradato and oppgjoerfordato <= :tildato and "
            "ansattnr=:ansattnr)",
        std::vector<Variant>{feltNr, D(fraDato), D(tilDato), ansattNr});
}

// The caller owns the returned dataset, which is sorted by field and both qualifiers.
std::unique_ptr<TClientDataSet> TBaseOppgjoerGenFelt::HentFelterPeriode(TDateTime fraDato,
                                                                        TDateTime tilDato) {
    return Db().OpenQueryParams("SELECT feltnr,verdi1,feltdata1,feltdata2 FROM " + Tabell() +
                                    " WHERE znr in (SELECT znr FROM " + tabellprefiks_ +
                                    " WHERE oppgjoerfordato >= :fradato and oppgjoerfordato <= "
                                    ":tildato) ORDER BY feltnr, feltdata1, feltdata2",
                                std::vector<Variant>{D(fraDato), D(tilDato)});
}

std::unique_ptr<TClientDataSet> TBaseOppgjoerGenFelt::HentFeltdata2(int feltNr, int znr) {
    // The layout knows whether the table has the column at all.
    if (utforming_) return utforming_->HentFeltdata2(feltNr, znr);
    return Db().OpenQueryParams("SELECT feltdata2 FROM " + Tabell() +
                                    " WHERE feltnr=:feltnr AND znr=:znr",
                                std::vector<Variant>{feltNr, znr});
}

// The new key is taken first. The delete keeps only the row with that key, so after a successful
// replace one row holds the field. If the insert fails, the delete never runs.
void TBaseOppgjoerGenFelt::LagreVerdi(int feltNr, int znr, double verdi) {
    const int id = NesteGenFeltId();
    UtfoerInsert("INSERT INTO " + Tabell() + " (" + NoekkelFelt() +
                     ",feltnr,znr,verdi1) VALUES (:genfeltid,:feltnr,:znr,:verdi1)",
                 std::vector<Variant>{id, feltNr, znr, verdi});
    UtfoerSletting("DELETE FROM " + Tabell() + " WHERE feltnr=:nr AND znr=:znr AND " +
                       NoekkelFelt() + "<>:genfeltid",
                   std::vector<Variant>{feltNr, znr, id});
}

// This removes every field of one settlement.
void TBaseOppgjoerGenFelt::SlettZnr(int znr) {
    Db().ExecSQLParams("DELETE FROM " + Tabell() + " WHERE ZNR=:ZNR", std::vector<Variant>{znr});
}

// The date must equal OppgjoerForDato exactly, including any time part.
void TBaseOppgjoerGenFelt::SlettDato(TDateTime oppgjoerForDato) {
    Db().ExecSQLParams("DELETE FROM " + Tabell() + " WHERE ZNR IN (select Znr from " +
                           tabellprefiks_ + " where OppgjoerForDato = :OppgjoerForDato)",
                       std::vector<Variant>{D(oppgjoerForDato)});
}

// Both qualifiers must match exactly. Rows of the same field with other qualifiers are not summed.
double TBaseOppgjoerGenFeltNew::HentVerdi(int feltNr, int znr, const std::string& feltData1,
                                          const std::string& feltData2) {
    return HentTallMedParametre("SELECT SUM(verdi1) FROM " + Tabell() +
                                    " WHERE feltnr=:nr AND znr=:znr AND feltdata1=:feltdata1 AND "
                                    "feltdata2=:feltdata2",
                                std::vector<Variant>{feltNr, znr, feltData1, feltData2});
}

// The replace is scoped to the field, the settlement and both qualifiers. Rows with other
// qualifiers stay.
void TBaseOppgjoerGenFeltNew::LagreVerdiMedData(int feltNr, int znr, const std::string& feltData1,
                                                const std::string& feltData2, double verdi) {
    const int id = NesteGenFeltId();
    UtfoerInsert("INSERT INTO " + Tabell() + " (" + NoekkelFelt() +
                     ",feltnr,znr,feltdata1,feltdata2,verdi1) VALUES "
                     "(:genfeltid,:feltnr,:znr,:feltdata1,:feltdata2,:verdi1)",
                 std::vector<Variant>{id, feltNr, znr, feltData1, feltData2, verdi});
    UtfoerSletting("DELETE FROM " + Tabell() +
                       " WHERE feltnr=:nr AND znr=:znr AND feltdata1=:feltdata1 AND "
                       "feltdata2=:feltdata2 AND " +
                       NoekkelFelt() + "<>:genfeltid",
                   std::vector<Variant>{feltNr, znr, feltData1, feltData2, id});
}

// The older layout has no qualifier columns, so the whole field of the settlement is summed.
double TBaseOppgjoerGenFeltOld::HentVerdi(int feltNr, int znr, const std::string&,
                                          const std::string&) {
    return SumFelt(feltNr, znr);
}

std::unique_ptr<TClientDataSet> TBaseOppgjoerGenFeltOld::HentFeltdata2(int, int) {
    return nullptr;
}

// Here the replace covers every row of the field on the settlement, whatever qualifiers were
// given.
void TBaseOppgjoerGenFeltOld::LagreVerdiMedData(int feltNr, int znr, const std::string&,
                                                const std::string&, double verdi) {
    LagreVerdi(feltNr, znr, verdi);
}

TKasseOppgjoerGenFelt::TKasseOppgjoerGenFelt(const TDataAccessLayerClass* lagKlasse,
                                             const std::string& databaseNavn)
    : TBaseOppgjoerGenFelt(lagKlasse, databaseNavn) {
    // The prefix is set after the base constructor and names the tables kasseoppgjoer and
    // kasseoppgjoergenfelt.
    tabellprefiks_ = "kasseoppgjoer";
}

// No delete follows the insert. Repeated calls add rows, and HentVerdi's SUM reads their total.
void TKasseOppgjoerGenFelt::LeggTilVerdi(int feltNr, int znr, const std::string& feltData1,
                                         const std::string& feltData2, double verdi) {
    UtfoerInsert("INSERT INTO " + Tabell() + " (" + NoekkelFelt() +
                     ",feltnr,znr,feltdata1,feltdata2,verdi1) VALUES "
                     "(:genfeltid,:feltnr,:znr,:feltdata1,:feltdata2,:verdi1)",
                 std::vector<Variant>{NesteGenFeltId(), feltNr, znr, feltData1, feltData2, verdi});
}

// Only fields of that date's settlements for the given till are removed.
void TKasseOppgjoerGenFelt::SlettDatoKasse(TDateTime oppgjoerForDato, int kasseNr) {
    Db().ExecSQLParams("DELETE FROM " + Tabell() + " WHERE ZNR IN (select Znr from " +
                           tabellprefiks_ +
                           " where OppgjoerForDato = :OppgjoerForDato and Kassenr = :kassenr)",
                       std::vector<Variant>{D(oppgjoerForDato), kasseNr});
}

TKassererOppgjoerGenFelt::TKassererOppgjoerGenFelt(const TDataAccessLayerClass* lagKlasse,
                                                   const std::string& databaseNavn)
    : TBaseOppgjoerGenFelt(lagKlasse, databaseNavn) {
    tabellprefiks_ = "kassereroppgjoer";
}

// Only fields of that date's settlements for the given cashier are removed.
void TKassererOppgjoerGenFelt::SlettDatoKasserer(TDateTime oppgjoerForDato, int kassererNr) {
    Db().ExecSQLParams("DELETE FROM " + Tabell() + " WHERE ZNR IN (select Znr from " +
                           tabellprefiks_ +
                           " where OppgjoerForDato = :OppgjoerForDato and Kasserernr = "
                           ":kasserernr)",
                       std::vector<Variant>{D(oppgjoerForDato), kassererNr});
}

TDagsOppgjoerGenFelt::TDagsOppgjoerGenFelt(const TDataAccessLayerClass* lagKlasse,
                                           const std::string& databaseNavn)
    : TBaseOppgjoerGenFelt(lagKlasse, databaseNavn) {
    tabellprefiks_ = "dagsoppgjoer";
}

TDazirazuzsOppgjoerGenFelt::TDazirazuzsOppgjoerGenFelt(const TDataAccessLayerClass* lagKlasse,
                                                       const std::string& databaseNavn)
    : TBaseOppgjoerGenFelt(lagKlasse, databaseNavn) {
    tabellprefiks_ = "dazirazuzsoppgjoer";
}

// InterBase keeps column names padded with blanks in its system tables.
inline constexpr const char* kSqlFeltDataProbeIB =
    "select * from RDB$RELATION_FIELDS where RDB$RELATION_NAME='DAGSOPPGJOERGENFELT'";

// SQL Server answers true without a query. The embedded store needs schema functions and raises an
// error without them. InterBase compares each trimmed, upper-cased column name of
// DAGSOPPGJOERGENFELT with FELTDATA1.
bool HarFeltData(const TDataAccessLayerClass& lagKlasse, const std::string& databaseNavn,
                 TDialekt dialekt, const TDBFunksjonerClass& funksjoner) {
    switch (dialekt) {
    case TDialekt::MSSQL:
        return true;
    case TDialekt::SQLite: {
        if (!funksjoner) throw Exception("Generiske felter: skjemafunksjoner mangler");
        return funksjoner(databaseNavn)->FieldExists("DAGSOPPGJOERGENFELT", "FELTDATA1");
    }
    case TDialekt::InterBase: {
        auto lag = lagKlasse(databaseNavn);
        auto ds = lag->OpenQuery(kSqlFeltDataProbeIB);
        for (ds->First(); !ds->Eof(); ds->Next())
            if (UpperCase(Trim(ds->FieldByName("RDB$FIELD_NAME").AsString())) == "FELTDATA1")
                return true;
        return false;
    }
    }
    // A dialect outside the switch is treated as the older layout.
    return false;
}

} // namespace sirko
