// The test store: a temporary program folder holding the embedded store databases
// (data/Sirko.db, data/SirkoStoreVaresalg.db, data/ZRBTransactions.db) created from
// schema/ by the connections module exactly as the program does on first use, with
// the connections open and registered, the SQLite dialect selected and
// DataAccessLayerClass set. A test then adds only the rows it cares about, one call
// per row kind; every field has a default that makes a plausible store row, and C++20
// designated initialisers name the rest:
//
//     TStoreBuilder store;
//     store.AddBong({.DatoTid = EncodeDateTime(2024, 3, 1, 10), .KasseNr = 2});
//     int znr = store.AddKassererOppgjoer({.OppgjoerForDato = EncodeDate(2024, 3, 1),
//                                          .Betalingsmidler = {{.Beloep =
//                                          Currency::FromInt(100)}}});
//
// Rows are written by the store's row writers (demobutikk/ButikkRader.h) through the
// data access layer, so they are stored the way the program stores them (ISO
// date-times, exact money). One store per process at a time:
// it takes over the program folder, the dialect helper, the connection registry and
// the layer and schema-function classes, and gives them back when it is destroyed.
#pragma once

#include "ScopedGlobal.h"
#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Variant.h"
#include "db/BaseDataAccessLayer.h"
#include "demobutikk/ButikkRader.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sirko {
class TdmdbxMain;
class TBaseDBFunksjoner;
} // namespace sirko

namespace sirko::testing {

// The row kinds are the store's own (demobutikk writes the same rows).
using rader::TBetalingsmiddel;
using rader::TBong;
using rader::TBongBetaling;
using rader::TBongLinje;
using rader::TDazirazuzsLinje;
using rader::TDazirazuzsOppgjoer;
using rader::TKolonneDef;
using rader::TOppgjoer;
using rader::TRapportDef;
using rader::TSQLDef;
using rader::TSystemoppsett;
using rader::TVare;

class TStoreBuilder {
public:
    // A fresh program folder with the three store files, connected. The default day
    // is the day receipts and settlements get when they name none.
    explicit TStoreBuilder(TDateTime defaultDay = EncodeDate(2024, 3, 1));
    ~TStoreBuilder();
    TStoreBuilder(const TStoreBuilder&) = delete;
    TStoreBuilder& operator=(const TStoreBuilder&) = delete;

    // The program folder, ending in "/", and its data folder.
    const std::string& ProgramFolder() const { return folder_; }
    std::string DataFile(const std::string& databaseName) const;
    TDateTime DefaultDay() const { return defaultDay_; }

    // A layer on "Sirko", "SirkoStoreVaresalg" or "ZRBTransactions", kept by the store.
    TDataAccessLayer& Layer(const std::string& databaseName = "Sirko");
    std::unique_ptr<TClientDataSet> Query(const std::string& sql, const TParams& params = {},
                                          const std::string& databaseName = "Sirko");
    void Exec(const std::string& sql, const TParams& params = {},
              const std::string& databaseName = "Sirko");
    // The first column of the first row (NULL when there is no row).
    Variant Scalar(const std::string& sql, const TParams& params = {},
                   const std::string& databaseName = "Sirko");

    // Receipts (sales database). Answers the receipt's BONGID.
    int AddBong(TBong bong = {});

    // Settlements (main database) with their payment means. Answer the ZNR.
    int AddKasseOppgjoer(TOppgjoer oppgjoer = {});
    int AddKassererOppgjoer(TOppgjoer oppgjoer = {});
    int AddDagsOppgjoer(TOppgjoer oppgjoer = {});
    // A generic field of a settlement kind ("kasseoppgjoer", "kassereroppgjoer",
    // "dagsoppgjoer", "dazirazuzsoppgjoer").
    void AddGenFelt(const std::string& prefix, int znr, int feltNr, double verdi,
                    const std::string& feltData1 = "", const std::string& feltData2 = "");

    int AddDazirazuzsOppgjoer(TDazirazuzsOppgjoer oppgjoer = {});
    void AddDazirazuzsLinje(TDazirazuzsLinje linje);

    // Parameters: type 0 STRING, 1 INTEGER, 2 FLOAT, 3 TDATETIME, 4 BOOLEAN. An existing
    // parameter of that name is replaced.
    void SetParameter(const std::string& navn, const std::string& verdi, int parameterType = 0,
                      int kategori = 0);

    // Report definitions.
    void AddRapport(const TRapportDef& rapport);
    void AddKolonne(const TKolonneDef& kolonne);
    void AddSQL(const TSQLDef& sql);

    // Store structure and master data.
    void SetSystemoppsett(const TSystemoppsett& oppsett = {});
    void AddUtsalgssted(int nr, const std::string& navn = "", const std::string& gln = "");
    void AddAvdeling(int nr, const std::string& navn = "", std::optional<int> kontoNr = {});
    void AddVare(const TVare& vare);
    void AddBetalingsmiddel(int nr, const std::string& navn, int kontoNr = 1910,
                            bool kontant = false);
    void AddVaregruppe(int nr, const std::string& navn = "", std::optional<int> avdelingsNr = {});
    void AddKonto(int kontoNr, const std::string& navn = "");
    void AddAnsatt(int ansattNr, int kassererNr, const std::string& fornavn = "Kari",
                   const std::string& etternavn = "Nordmann");
    void AddBankkort(int typeNr, const std::string& navn);
    void AddNode(int nodeNr, const std::string& skriver = "", const std::string& skuff = "");

    // The row writers themselves, for the rows without a call of their own here.
    rader::TButikkRader& Rader();

private:
    TDateTime defaultDay_;
    std::string folder_;
    // Declared before the connections so that they are given back after them.
    TScopedGlobal<std::string> exePath_;
    TScopedGlobal<TDataAccessLayerClass> layerClass_;
    TScopedGlobal<std::function<std::unique_ptr<TBaseDBFunksjoner>(const std::string&)>>
        funksjonerClass_;
    std::unique_ptr<TdmdbxMain> connections_;
    std::map<std::string, std::unique_ptr<TDataAccessLayer>> layers_;
    std::unique_ptr<rader::TButikkRader> rader_;
};

// Date-time as a parameter value.
inline Variant DT(TDateTime value) {
    return Variant::FromDateTime(value);
}

} // namespace sirko::testing
