// The store's row writers: one call per row kind of the embedded store (receipts,
// settlements, master data, parameters, report definitions), shared by the test store
// builder and the demo store generator. Every field has a default that makes a
// plausible store row, so a caller names only what it cares about with designated
// initialisers. Rows go through the data access layer with bound values only, so they
// are stored the way the program stores them (ISO date-times, exact money).
#pragma once

#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Variant.h"
#include "db/BaseDataAccessLayer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sirko::rader {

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
    std::optional<int> TypeNr; // the bank card type of a card payment
};

// A receipt. Without lines it gets one default line; without payments (and not
// cancelled) one cash payment of the lines' total.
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
    bool Kansellert = false;   // a cancelled receipt keeps its lines and has no payments
    std::optional<int> BongId; // default: the next free key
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

// A line-based settlement: a till's takings as lines of text, count and amount.
struct TLinjeOppgjoerLinje {
    std::string Tekst;
    int Antall = 0;
    Currency Beloep;
};
struct TLinjeOppgjoer {
    int Znr = 0; // the till settlement it belongs to
    TDateTime OppgjoerForDato = 0;
    std::optional<TDateTime> OppgjoerForetatt;
    int KasseNr = 1;
    int UtsalgsstedNr = 0;
    std::vector<TLinjeOppgjoerLinje> Linjer;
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

// An article: VARE in the main database and its EANINFO row in the sales database.
struct TVare {
    int VareNr = 1;
    std::string VareNavn = "Vare";
    int VaregruppeNr = 1;
    int AvdelingsNr = 1;
    int VareType = 0;
    double MvaProsent = 25;
    std::optional<int64_t> Ean; // no EANINFO row without it
};

class TButikkRader {
public:
    // Writes to the main database through hovedlag and to the sales database through
    // salgslag; defaultDay is the day receipts and settlements get when they name none.
    TButikkRader(TDataAccessLayer& hovedlag, TDataAccessLayer& salgslag, TDateTime defaultDay);

    TDateTime DefaultDay() const { return defaultDay_; }

    // Receipts (sales database). Answers the receipt's BONGID.
    int AddBong(TBong bong = {});

    // Settlements (main database) with their payment means. Answer the ZNR.
    int AddKasseOppgjoer(TOppgjoer oppgjoer = {});
    int AddKassererOppgjoer(TOppgjoer oppgjoer = {});
    int AddDagsOppgjoer(TOppgjoer oppgjoer = {});
    // A day's cashier, till and day settlements changed at the given moment.
    void MarkerEndret(TDateTime dag, TDateTime endret);
    // A generic field of a settlement kind ("kasseoppgjoer", "kassereroppgjoer",
    // "dagsoppgjoer", "dazirazuzsoppgjoer").
    void AddGenFelt(const std::string& prefix, int znr, int feltNr, double verdi,
                    const std::string& feltData1 = "", const std::string& feltData2 = "");
    // The VAT of a day settlement per rate, and its bank card reconciliation per type.
    void AddDagMva(int znr, double mvaSats, Currency mvaBeloep, Currency utVerdi);
    void AddBankkortAvstemming(int znr, int typeNr, Currency beloep, int antall);
    // A line-based settlement of a till (KHSOPPGJOER) with its lines, numbered from 1.
    void AddLinjeOppgjoer(const TLinjeOppgjoer& oppgjoer);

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
    // kontoNr: the department's revenue account; none leaves the parameter default.
    void AddAvdeling(int nr, const std::string& navn = "", std::optional<int> kontoNr = {});
    void AddVaregruppe(int nr, const std::string& navn = "", std::optional<int> avdelingsNr = {});
    void AddVare(const TVare& vare);
    void AddKonto(int kontoNr, const std::string& navn = "");
    void AddBetalingsmiddel(int nr, const std::string& navn, int kontoNr = 1910,
                            bool kontant = false);
    void AddAnsatt(int ansattNr, int kassererNr, const std::string& fornavn = "Kari",
                   const std::string& etternavn = "Nordmann");
    void AddBankkort(int typeNr, const std::string& navn);
    // A row of the cash-register file's code mapping (SAFTKODE); replaces one of the same
    // kind and number.
    void AddSaftKode(const std::string& kodetype, int nr, const std::string& standardkode,
                     const std::string& tekst = "");
    void AddNode(int nodeNr, const std::string& skriver = "", const std::string& skuff = "");

private:
    int AddOppgjoer(const std::string& table, const std::string& betMidTable,
                    const std::vector<std::pair<std::string, Variant>>& ownColumns,
                    const TOppgjoer& oppgjoer);
    int NextNumber(TDataAccessLayer& layer, const std::string& table, const std::string& column);
    void Exec(const std::string& sql, const TParams& params) {
        hovedlag_.ExecSQLParams(sql, params);
    }

    TDataAccessLayer& hovedlag_;
    TDataAccessLayer& salgslag_;
    TDateTime defaultDay_;
};

} // namespace sirko::rader
