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
// Rows are written through the data access layer, so they are stored the way the
// program stores them (ISO date-times, exact money). One store per process at a time:
// it takes over the program folder, the dialect helper, the connection registry and
// the layer and schema-function classes, and gives them back when it is destroyed.
#pragma once

#include "ScopedGlobal.h"
#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Variant.h"
#include "db/BaseDataAccessLayer.h"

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

struct TBongLinje {
    int64_t Ean = 7038010000010;
    int VareNr = 1;
    std::string Tekst = "Vare";
    double Stk = 1;
    double Mengde = 1;
    Currency Omsetning = Currency::FromInt(100); // incl. VAT
    Currency InnVerdi = Currency::FromInt(60);
    Currency RabattBeloep;
    double MvaProsent = 25;
    Currency MvaBeloep = Currency::FromInt(20);
};

struct TBongBetaling {
    int BetalingsmiddelNr = 1; // cash
    Currency Beloep;
};

// A receipt. Without lines it gets one default line; without payments one cash
// payment of the lines' total.
struct TBong {
    TDateTime DatoTid = 0; // 0: the store's default day at 12:00
    int KasseNr = 1;
    int KassererNr = 1;
    int AnsattNr = 1;
    int UtsalgsstedNr = 0;
    std::optional<int> BongNr; // default: the receipt's key
    Currency RabattBeloep;
    std::vector<TBongLinje> Linjer;
    std::vector<TBongBetaling> Betalinger;
};

struct TBetalingsmiddel {
    int BetalingsmiddelNr = 1;
    int Antall = 1;
    Currency Beloep;
    int AntallOpptalt = 1;
    std::optional<Currency> BeloepOpptalt; // default: Beloep
    Currency Omsetning;
};

// A till, cashier or day settlement. Figures holds any of the 37 figure columns
// (ANTALLKUNDER, RABATTBELOEP, ...) by name; the others keep the table's default 0.
struct TOppgjoer {
    int Znr = 0;                   // 0: the next free number of that table
    TDateTime OppgjoerForDato = 0; // 0: the store's default day
    std::optional<TDateTime> OppgjoerForetatt, FoersteSalg, SisteSalg, Endret;
    int KasseNr = 1;    // till settlements
    int KassererNr = 1; // cashier settlements
    int AnsattNr = 1;
    int UtsalgsstedNr = 0;
    std::string PoseNr;
    std::map<std::string, Variant> Figures;
    std::vector<TBetalingsmiddel> Betalingsmidler;
};

// A posting settlement header; lines through AddDazirazuzsLinje.
struct TDazirazuzsOppgjoer {
    int Znr = 0; // 0: the next free number
    TDateTime OppgjoerForDato = 0;
    std::optional<TDateTime> OppgjoerForetatt, FoersteSalg, SisteSalg, Opprettet;
    std::optional<TDateTime> Godkjent, XmlGenerert, Slettet;
    int VirksomhetsId = 1;
    int Revisjon = 0;
};

struct TDazirazuzsLinje {
    int Znr = 0;
    TDateTime Dato = 0;
    std::optional<int> UtsalgsstedNr = 0, AvdelingsNr;
    int DebetKontoNr = 0;
    Currency DebetBeloep;
    int KreditKontoNr = 0;
    Currency KreditBeloep;
    std::optional<double> MvaProsent;
    std::string FriTekst1, FriTekst2, FriTekst3;
};

struct TRapportDef {
    std::string RapportNavn = "Testrapport";
    std::string Beskrivelse;
    int Periode = 1;
    bool KanOverstyrePeriode = false;
    std::string DataFetch;
    std::optional<std::string> Rapport; // layout bytes; NULL when absent
    int RapportType = 0;
};

struct TKolonneDef {
    int OppsettNr = 1;
    int DefNr = 1;
    std::string Tekst;
    std::string FunkTekst;
    std::string Tittel1, Tittel2;
    int AntallTegn = 10;
    int AntallDesimaler = 2;
    std::string FeltNavn;
    std::string DataType = "FLOAT";
    std::optional<double> TerskelVerdi;
    std::string TerskelMindreStorre;
    bool TerskelErProsent = false;
    std::string ProsentAvFelt;
};

struct TSQLDef {
    int SqlNr = 1;
    std::string DatabaseNavn = "Sirko";
    std::string SqlTekst;
    std::string Navn;
    std::optional<int> LinkSql;
    std::string LinkFelt;
};

struct TSystemoppsett {
    int EgenId = 1;
    int ButikkNr = 1001;
    std::string ButikkNavn = "Testbutikken";
    std::string JuridiskNavn = "Testbutikken AS";
    std::string ForetaksNr = "987654321";
    int64_t EanLokasjonsNr = 7080000000001;
    int BankKontoNr = 1920;
    std::string EksternNavn;
    std::string Flyplasskode;
};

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
    void AddAvdeling(int nr, const std::string& navn = "");
    void AddVaregruppe(int nr, const std::string& navn = "", std::optional<int> avdelingsNr = {});
    void AddKonto(int kontoNr, const std::string& navn = "");
    void AddAnsatt(int ansattNr, int kassererNr, const std::string& fornavn = "Kari",
                   const std::string& etternavn = "Nordmann");
    void AddBankkort(int typeNr, const std::string& navn);
    void AddNode(int nodeNr, const std::string& skriver = "", const std::string& skuff = "");

private:
    int AddOppgjoer(const std::string& table, const std::string& betMidTable,
                    const std::vector<std::pair<std::string, Variant>>& ownColumns,
                    const TOppgjoer& oppgjoer);
    int NextNumber(const std::string& table, const std::string& column);

    TDateTime defaultDay_;
    std::string folder_;
    // Declared before the connections so that they are given back after them.
    TScopedGlobal<std::string> exePath_;
    TScopedGlobal<TDataAccessLayerClass> layerClass_;
    TScopedGlobal<std::function<std::unique_ptr<TBaseDBFunksjoner>(const std::string&)>>
        funksjonerClass_;
    std::unique_ptr<TdmdbxMain> connections_;
    std::map<std::string, std::unique_ptr<TDataAccessLayer>> layers_;
};

// Date-time as a parameter value.
inline Variant DT(TDateTime value) {
    return Variant::FromDateTime(value);
}

} // namespace sirko::testing
