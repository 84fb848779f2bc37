// The schema questions and column additions go through the schema functions of the
// database product in use, so the same steps run on SQL Server and on the embedded
// store; only the CREATE TABLE of BANKKORT and SAFTKODE is written per product.
#include "Databaseoppgradering.h"

#include "OppsettSQL.h"

#include "core/ClientDataSet.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "services/Loggdm.h"

#include <set>

namespace sirko {

namespace {

// The suite's scheduler row has always named 1 April 2011 as its first run.
const TDateTime kFoersteTidsstyrteKjoering = EncodeDateTime(2011, 4, 1, 0, 30, 1);

// A CREATE TABLE written per database product.
const char* EtterDialekt(TDialekt dialekt, const char* mssql, const char* interbase,
                         const char* sqlite) {
    switch (dialekt) {
    case TDialekt::MSSQL:
        return mssql;
    case TDialekt::InterBase:
        return interbase;
    case TDialekt::SQLite:
        break;
    }
    return sqlite;
}

const char* OpprettBankkort(TDialekt dialekt) {
    return EtterDialekt(dialekt, oppsettsql::kOpprettBankkortMSSQL,
                        oppsettsql::kOpprettBankkortInterBase, oppsettsql::kOpprettBankkortSQLite);
}

const char* OpprettRegnskapsfiler(TDialekt dialekt) {
    return EtterDialekt(dialekt, oppsettsql::kOpprettRegnskapsfilerMSSQL,
                        oppsettsql::kOpprettRegnskapsfilerInterBase,
                        oppsettsql::kOpprettRegnskapsfilerSQLite);
}

const char* OpprettSaftkode(TDialekt dialekt) {
    return EtterDialekt(dialekt, oppsettsql::kOpprettSaftkodeMSSQL,
                        oppsettsql::kOpprettSaftkodeInterBase, oppsettsql::kOpprettSaftkodeSQLite);
}

// A failed column addition names the column; the database's own message follows.
void LeggTilFelt(TBaseDBFunksjoner& funksjoner, const std::string& tabell, const std::string& felt,
                 const std::string& type) {
    try {
        funksjoner.AddField(tabell, felt, type);
    } catch (const std::exception& e) {
        throw Exception("Feilet ved opprettelse av felt " + felt + ": " + e.what());
    }
}

} // namespace

void SikreRegnskapsfiler(TBaseDBFunksjoner& hoved, TDialekt dialekt) {
    if (!hoved.TableExists("DAZIRAZUZSSENDT"))
        hoved.Layer().ExecSQL(OpprettRegnskapsfiler(dialekt));
}

TDatabaseoppgradering::TDatabaseoppgradering(const TMiljoe& miljoe) : miljoe_(miljoe) {}

void TDatabaseoppgradering::OppgraderOppsett() {
    Databaseoppgraderinger();
    OppsettEndringer();
}

void TDatabaseoppgradering::Databaseoppgraderinger() {
    miljoe_.Logg->LogInfo(kModulKontering, "Zuridirad.exe: Databaseoppgraderinger");
    OppgraderHoveddatabasen();
    OppgraderSalgsdatabasen();
}

void TDatabaseoppgradering::OppgraderHoveddatabasen() {
    auto hoved = miljoe_.DBFunksjoner(miljoe_.Databaser.Hoved);
    if (!hoved->FieldExists("DAZIRAZUZSOPPGJOERLINJE", "FRITEKST3")) {
        LeggTilFelt(*hoved, "DAZIRAZUZSOPPGJOERLINJE", "FRITEKST3", "VARCHAR(50)");
        // The goods properties came with the column and are written only then.
        for (const char* sql : {oppsettsql::kSlettVareegenskaper, oppsettsql::kVareegenskap41,
                                oppsettsql::kVareegenskap42})
            hoved->Layer().ExecSQL(sql);
    }
    if (!hoved->FieldExists("DAZIRAZUZSOPPGJOER", "SLETTET"))
        LeggTilFelt(*hoved, "DAZIRAZUZSOPPGJOER", "SLETTET", "DATETIME");
    SikreRegnskapsfiler(*hoved, miljoe_.Dialekt);
    // The cash-register file's code mapping, with its defaults only when it is made: the
    // rows are the store's to change from then on.
    if (!hoved->TableExists("SAFTKODE")) {
        hoved->Layer().ExecSQL(OpprettSaftkode(miljoe_.Dialekt));
        for (const char* sql : oppsettsql::kSaftkodeStandarder)
            hoved->Layer().ExecSQL(sql);
    }
}

void TDatabaseoppgradering::OppgraderSalgsdatabasen() {
    auto salg = miljoe_.DBFunksjoner(miljoe_.Databaser.Salg);
    if (!salg->TableExists("BANKKORT")) salg->Layer().ExecSQL(OpprettBankkort(miljoe_.Dialekt));
    KopierBankkort(*salg);
    if (!salg->FieldExists("BANKKORT", "PROSJEKTKODE")) {
        try {
            salg->AddField("BANKKORT", "PROSJEKTKODE", "VARCHAR(20)");
        } catch (const std::exception& e) {
            // The posting does not read the column; the next run tries again.
            miljoe_.Logg->LogWarning(kModulKontering,
                                     std::string("Zuridirad: Feltet PROSJEKTKODE i BANKKORT i "
                                                 "salgsdatabasen ble ikke opprettet: ") +
                                         e.what());
        }
    }
}

void TDatabaseoppgradering::KopierBankkort(TBaseDBFunksjoner& salg) {
    std::set<int> finnes;
    const auto kopierte = salg.Layer().OpenQuery(oppsettsql::kBankkortISalgsdatabasen);
    for (kopierte->First(); !kopierte->Eof(); kopierte->Next())
        finnes.insert(kopierte->Fields(0).AsInteger());

    auto hoved = miljoe_.LagKlasse(miljoe_.Databaser.Hoved);
    const auto kort = hoved->OpenQuery(oppsettsql::kBankkortIHoveddatabasen);
    for (kort->First(); !kort->Eof(); kort->Next()) {
        const int typenr = kort->Fields(0).AsInteger();
        if (finnes.contains(typenr)) continue;
        salg.Layer().ExecSQLParams(oppsettsql::kLeggTilBankkort,
                                   std::vector<Variant>{typenr, kort->Fields(1).AsString()});
    }
}

void TDatabaseoppgradering::OppsettEndringer() {
    miljoe_.Logg->LogInfo(kModulKontering, "Zuridirad.exe: OppsettEndringer");
    auto lag = miljoe_.LagKlasse(miljoe_.Databaser.Hoved);
    LeggTilTidsstyringVedBehov(*lag);
    for (const char* sql : oppsettsql::kOppryddinger)
        lag->ExecSQL(sql);
}

void TDatabaseoppgradering::LeggTilTidsstyringVedBehov(TDataAccessLayer& lag) {
    if (!lag.OpenQuery(oppsettsql::kFinnTidsstyring)->Eof()) return;
    lag.ExecSQLParams(oppsettsql::kLeggTilTidsstyring,
                      std::vector<Variant>{Variant::FromDateTime(kFoersteTidsstyrteKjoering)});
}

} // namespace sirko
