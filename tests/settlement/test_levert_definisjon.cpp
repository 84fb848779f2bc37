// The delivered posting definition "Dazirazuzsoppgjoer_v2" as a store gets it: the
// .CDS files the build made, copied into the program folder, imported (backed up and
// removed) by the definition store, run through the figures module for one business
// day and folded as the posting data folds it. Checked the way an accountant reads a
// day's posting: each sales point balances; sales sit on each department's revenue
// account and payments on each payment means' account; bank cards on the store's bank
// account; a cashier's cash difference as its own pair of lines; night sales on the day
// before; cancelled and training receipts nowhere; and a demo store day that balances
// gives an approved settlement.
#include "settlement/DatasetFunksjoner.h"
#include "settlement/DazirazuzsOppgjoerLager.h"

#include "core/Felles.h"
#include "core/FormatSettings.h"
#include "demobutikk/Demobutikk.h"
#include "engine/FinansOppgjoerdm.h"
#include "engine/FinansRapportDefinisjonerdm.h"
#include "engine/TallAnalyse.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sirko {
namespace {

namespace fs = std::filesystem;
using testing::TStoreBuilder;

constexpr const char* kDefinisjon = "Dazirazuzsoppgjoer_v2";
// The three files are copied and imported together. The import test expects each of them gone from
// the program folder afterwards, and exactly three .ZIP archives in BACKUP, matching the three
// names here.
constexpr const char* kFiler[] = {"FINANSRAPPORT.CDS", "FINANSRAPPORTKOLONNE.CDS",
                                  "FINANSRAPPORTSQL.CDS"};

// Parses decimal text into Currency so that test amounts stay exact. The import test relies on
// this with "0.0049", which must come back unrounded.
Currency Kr(const char* tekst) {
    return Currency::Parse(tekst);
}

// A test store with the delivered definition: the built files are copied in as a
// delivery would be and imported when the store is first asked for a day's posting.
class TLevertButikk {
public:
    // The parameters object gets its own "Sirko" data access layer. Kontering reads the deposit
    // goods groups and departments through it, and the settlement rule in the derived stores is
    // built from it.
    explicit TLevertButikk(TDateTime dag) : store(dag) {
        parametere.SetLayer(CreateDataAccessLayer("Sirko"));
    }

    // Copies the built files into the program folder, then builds the definition module over that
    // folder and imports. The files must be in place before ImporterDefinisjoner runs.
    // OppdaterLister comes after the import so that HentRapport and SQLDefinisjoner can find the
    // imported definitions by name.
    void Lever() {
        for (const char* fil : kFiler)
            fs::copy_file(fs::path(SIRKO_DEFINISJONSMAPPE) / fil,
                          fs::path(store.ProgramFolder()) / fil);
        definisjoner = std::make_unique<TdmFinansRapportDefinisjoner>(DataAccessLayerClass,
                                                                      store.ProgramFolder());
        definisjoner->ImporterDefinisjoner();
        definisjoner->OppdaterLister();
    }

    // The folded posting data of the business day, as the posting data hands it on: the
    // run criteria carry the day and the four deposit parameters.
    std::unique_ptr<TClientDataSet> Kontering(TDateTime dag) {
        // The import happens lazily on the first call only. Later calls reuse the same
        // definisjoner, so the demo test's seven days share one import.
        if (!definisjoner) Lever();
        // A fresh figures module is made on every call, sharing this store's parameters object.
        TdmFinansoppgjoer modul(
            TMiljoe{.LagKlasse = DataAccessLayerClass, .Parametere = &parametere});
        // The imported SQL definitions must be handed to the module before HentRapportData runs
        // the definition.
        modul.SettSQLDefinisjoner(definisjoner->SQLDefinisjoner());
        TDynRapCriteria kriterier;
        // From and to are the same date. With DOGNFORSKYVNING at 3, the tests expect sales between
        // 03:00 of this date and 03:00 of the next to fall on it.
        kriterier.FraDato = kriterier.TilDato = dag;
        // These four deposit numbers come from whatever parameters the store set. In TLitenButikk
        // they are goods groups 1201 in and 1101 out, and departments 12 in and 11 out.
        kriterier.VaregruppeNrPantInn = parametere.ReadInteger("VGRINNPANT");
        kriterier.AvdelingsNrPantInn = parametere.ReadInteger("AVDINNPANT");
        kriterier.VaregruppeNrPantUt = parametere.ReadInteger("VGRUTPANT");
        kriterier.AvdelingsNrPantUt = parametere.ReadInteger("AVDUTPANT");
        modul.HentRapportData(kriterier, &definisjoner->HentRapport(kDefinisjon));
        // modul is destroyed when this function returns, so the result is taken through
        // KopierDataset rather than as the module's own dataset.
        auto data = TDatasetFunksjoner::KopierDataset(modul.cdsData());
        // Folding merges lines with the same key. For example, two milk lines of 100.00 and 23.40
        // on sales point 1 are expected as one line "1/1 K3010 123.40".
        TDatasetFunksjoner::SlaaSammenDuplikater(*data);
        return data;
    }

    // Builds the test store's data and program folder for the day given to the constructor.
    TStoreBuilder store;
    TZRBParams parametere;
    // Stays null until Lever runs, which is how Kontering knows whether to import.
    std::unique_ptr<TdmFinansRapportDefinisjoner> definisjoner;
};

// ---------------------------------------------------------------------------------
// Small days, one concern each.

// A posting line as the accountant reads it: "sales point/department", the debit
// and/or credit account with its amount, the VAT rate and the free texts.
std::string Tekst(const TClientDataSet& d) {
    auto felt = [&](const char* navn) -> const TField& { return d.FieldByName(navn); };
    // The text always starts with the sales point. The department follows after a slash only when
    // set, so sales lines read "1/1 ..." and payment lines read "1 ...".
    std::string t = felt("UTSALGSSTEDNR").AsString();
    if (!felt("AVDELINGSNR").IsNull()) t += "/" + felt("AVDELINGSNR").AsString();
    // Debit and credit are each shown only when their account is set. Amounts are printed with two
    // decimals, so sub-øre values in these expectations would read as rounded.
    if (!felt("DEBETKONTONR").IsNull())
        t += " D" + felt("DEBETKONTONR").AsString() + " " +
             felt("DEBETBELOEP").AsCurrency().ToString(2);
    if (!felt("KREDITKONTONR").IsNull())
        t += " K" + felt("KREDITKONTONR").AsString() + " " +
             felt("KREDITBELOEP").AsCurrency().ToString(2);
    // Payment and cash difference lines carry no VAT rate, so their text has no "%" part.
    if (!felt("MVAPROSENT").IsNull()) t += " " + felt("MVAPROSENT").AsString() + "%";
    for (const char* navn : {"FRITEKST1", "FRITEKST2", "FRITEKST3"})
        if (!felt(navn).IsNull()) t += " " + felt(navn).AsString();
    return t;
}

// Walks the dataset from its first record and leaves the cursor at Eof. Order matters, because the
// tests compare the whole vector.
std::vector<std::string> Linjer(TClientDataSet& d) {
    std::vector<std::string> linjer;
    for (d.First(); !d.Eof(); d.Next())
        linjer.push_back(Tekst(d));
    return linjer;
}

// The articles of the small days: EAN, article number, department, goods group, VAT.
struct TArtikkel {
    // The EAN is 13 digits, so it needs 64 bits.
    int64_t Ean;
    int VareNr, AvdelingsNr, VaregruppeNr;
    double Mva;
};
// Departments 1 and 2 have their own revenue accounts, 10 has none, and 11 and 12 are the deposit
// departments. Pant's goods group 1101 is VGRUTPANT and Pantelapp's 1201 is VGRINNPANT.
constexpr TArtikkel kMelk{7038010000011, 1, 1, 101, 15};
constexpr TArtikkel kBroed{7038010000028, 2, 2, 201, 15};
constexpr TArtikkel kAvis{7038010000035, 3, 10, 1001, 0};
constexpr TArtikkel kPant{7038010000042, 4, 11, 1101, 0};
constexpr TArtikkel kPantelapp{7038010000059, 5, 12, 1201, 0};
// Deposit by goods group alone, in an ordinary department.
constexpr TArtikkel kKassePant{7038010000066, 6, 2, 1101, 0};

// Builds a receipt line with no VAT amount set; MvaLinje adds one.
rader::TBongLinje Linje(const TArtikkel& a, const char* beloep) {
    return {.Ean = a.Ean, .VareNr = a.VareNr, .Omsetning = Kr(beloep), .MvaProsent = a.Mva};
}
rader::TBongBetaling Betaling(int betalingsmiddel, const char* beloep) {
    return {.BetalingsmiddelNr = betalingsmiddel, .Beloep = Kr(beloep)};
}

// These numbers match the AddBetalingsmiddel calls below. Payment means 9, used in the
// unknown-article case, is deliberately left unregistered.
constexpr int kKontant = 1, kBankkort = 2, kGavekort = 3;

// A small store: two sales points, departments with and without their own revenue
// account, the deposit departments and goods groups, three payment means.
class TLitenButikk : public TLevertButikk {
public:
    // Must equal the date passed to the base constructor. Bong and the cases build their times
    // from it.
    const TDateTime dag = EncodeDate(2024, 3, 1);

    TLitenButikk() : TLevertButikk(EncodeDate(2024, 3, 1)) {
        // Bank cards are registered with account 1910, but every expectation posts them on D1920,
        // this store bank account.
        store.SetSystemoppsett({.BankKontoNr = 1920});
        // DEFAULTKREDITKONTONR 3000 is expected for department 10 (Aviser) and for the unknown
        // article. DEFAULTKREDITKONTONRPANT 3055 is expected for every deposit line.
        for (auto [navn, verdi] :
             std::vector<std::pair<const char*, const char*>>{{"DOGNFORSKYVNING", "3"},
                                                              {"AVDUTPANT", "11"},
                                                              {"AVDINNPANT", "12"},
                                                              {"VGRUTPANT", "1101"},
                                                              {"VGRINNPANT", "1201"},
                                                              {"DEFAULTKREDITKONTONR", "3000"},
                                                              {"DEFAULTKREDITKONTONRPANT", "3055"}})
            store.SetParameter(navn, verdi, 1);
        store.AddUtsalgssted(1);
        store.AddUtsalgssted(2);
        store.AddAvdeling(1, "Meieri", 3010);
        store.AddAvdeling(2, "Bakeri", 3020);
        store.AddAvdeling(10, "Aviser");
        store.AddAvdeling(11, "Pant ut");
        store.AddAvdeling(12, "Pant inn");
        for (const TArtikkel& a : {kMelk, kBroed, kAvis, kPant, kPantelapp, kKassePant})
            store.AddVare({.VareNr = a.VareNr,
                           .VaregruppeNr = a.VaregruppeNr,
                           .AvdelingsNr = a.AvdelingsNr,
                           .MvaProsent = a.Mva,
                           .Ean = a.Ean});
        // Only cash gets the fourth argument true. Receipts in the cases with no payments are
        // expected to post "D1900 ... Kontant".
        store.AddBetalingsmiddel(kKontant, "Kontant", 1900, true);
        store.AddBetalingsmiddel(kBankkort, "Bankkort", 1910);
        store.AddBetalingsmiddel(kGavekort, "Gavekort", 2960);
    }

    // A receipt at the given hour of the day (past 24: the next morning).
    int Bong(double time, std::vector<rader::TBongLinje> linjer,
             std::vector<rader::TBongBetaling> betalinger, int utsalgssted = 1) {
        // The hour becomes a fraction of a day. An hour of 26.5 gives dag + 1.104, which is 02:30
        // next morning and still this business day. An hour of 2.5 gives 02:30 on dag, which
        // belongs to the day before.
        return store.AddBong({.DatoTid = dag + time / 24,
                              .UtsalgsstedNr = utsalgssted,
                              .Linjer = std::move(linjer),
                              .Betalinger = std::move(betalinger)});
    }
};

// Table-driven test. Each case fills a fresh store and compares the folded posting text line for
// line, in order.
TEST(LevertDefinisjon, PostsOneLinePerAccountAsTheAccountantExpects) {
    struct Tilfelle {
        const char* navn;
        std::function<void(TLitenButikk&)> fyll;
        std::vector<std::string> linjer;
    };
    const std::vector<Tilfelle> tilfeller = {
        {"sales per department and VAT rate; bank cards on the store's bank account",
         [](TLitenButikk& t) {
             // Milk 100.00 + 23.40 folds to 123.40 on 3010. The newspaper's 45.00 goes to default
             // 3000 with 0%. The 168.40 card payment goes to D1920.
             t.Bong(10, {Linje(kMelk, "100.00"), Linje(kMelk, "23.40"), Linje(kAvis, "45.00")},
                    {Betaling(kBankkort, "168.40")});
             // Sales point 2, so its lines carry the "2" prefix and balance on their own.
             t.Bong(11, {Linje(kBroed, "39.90")}, {Betaling(kKontant, "39.90")}, 2);
         },
         {"1/1 K3010 123.40 15% Salg", "1/10 K3000 45.00 0% Salg", "2/2 K3020 39.90 15% Salg",
          "1 D1920 168.40 Bankkort", "2 D1900 39.90 Kontant"}},
        {"deposit sold on credit, deposit returned on debit of the deposit account",
         [](TLitenButikk& t) {
             // Amounts: -10.00 + 32.90 + 3.00 + 2.00 = 27.90, paid as 20.90 cash + 7.00 gift card.
             // The returned deposit debits 3055. Kassepant's 2.00 credits 3055 on its own line
             // under department 2, apart from department 11's 3.00.
             t.Bong(10,
                    {Linje(kPantelapp, "-10.00"), Linje(kBroed, "32.90"), Linje(kPant, "3.00"),
                     Linje(kKassePant, "2.00")},
                    {Betaling(kKontant, "20.90"), Betaling(kGavekort, "7.00")});
         },
         {"1/2 K3020 32.90 15% Salg", "1/2 K3055 2.00 0% Solgt pant",
          "1/11 K3055 3.00 0% Solgt pant", "1/12 D3055 10.00 0% Returnert pant",
          "1 D1900 20.90 Kontant", "1 D2960 7.00 Gavekort"}},
        {"a sale returned the same day leaves no line",
         [](TLitenButikk& t) {
             // Milk nets 100.00 - 100.00 = 0 and the cards net 150.00 - 100.00 = 50.00. The zero
             // pair disappears and only bread and 50.00 on D1920 remain.
             t.Bong(10, {Linje(kMelk, "100.00"), Linje(kBroed, "50.00")},
                    {Betaling(kBankkort, "150.00")});
             t.Bong(12, {Linje(kMelk, "-100.00")}, {Betaling(kBankkort, "-100.00")});
         },
         {"1/2 K3020 50.00 15% Salg", "1 D1920 50.00 Bankkort"}},
        {"the business day runs from 03:00 to 03:00",
         [](TLitenButikk& t) {
             // Receipts without payments still post their sale, against the cash line expected
             // below.
             t.Bong(2.5, {Linje(kMelk, "999.00")}, {}); // the day before's night
             t.Bong(26.5, {Linje(kMelk, "20.00")}, {}); // this day's night
             t.Bong(27, {Linje(kMelk, "888.00")}, {});  // the next day's first sale
         },
         {"1/1 K3010 20.00 15% Salg", "1 D1900 20.00 Kontant"}},
        {"cancelled and training receipts post nothing",
         [](TLitenButikk& t) {
             // Bong has no cancel flag, so this goes through AddBong directly. dag + 0.5 is 12:00.
             t.store.AddBong(
                 {.DatoTid = t.dag + 0.5, .Linjer = {Linje(kMelk, "500.00")}, .Kansellert = true});
             // The training flag is set afterwards by SQL, against the "SirkoStoreVaresalg" layer
             // that holds BONG.
             const int trening = t.Bong(13, {Linje(kBroed, "70.00")}, {});
             t.store.Exec("UPDATE BONG SET FLGTRENING = 'T' WHERE BONGID = :ID", {{trening}},
                          "SirkoStoreVaresalg");
             t.Bong(14, {Linje(kMelk, "10.00")}, {});
         },
         {"1/1 K3010 10.00 15% Salg", "1 D1900 10.00 Kontant"}},
        {"a cashier's cash difference is a pair of lines between 7790 and the cash account",
         [](TLitenButikk& t) {
             // Cash 500.00 counted as 480.00 is a 20.00 shortfall: D7790, K1900. The bank card
             // difference of 300.00 against 290.00 gives no line, since only cash is expected to
             // post.
             t.store.AddKassererOppgjoer({.Znr = 41,
                                          .KassererNr = 7,
                                          .UtsalgsstedNr = 1,
                                          .Betalingsmidler = {{.BetalingsmiddelNr = kKontant,
                                                               .Beloep = Kr("500.00"),
                                                               .BeloepOpptalt = Kr("480.00")},
                                                              {.BetalingsmiddelNr = kBankkort,
                                                               .Beloep = Kr("300.00"),
                                                               .BeloepOpptalt = Kr("290.00")}}});
             // Sales point 2 counted 105.50 against 100.00, a 5.50 overage, so the pair is
             // reversed: D1900, K7790.
             t.store.AddKassererOppgjoer({.Znr = 42,
                                          .KassererNr = 8,
                                          .UtsalgsstedNr = 2,
                                          .Betalingsmidler = {{.BetalingsmiddelNr = kKontant,
                                                               .Beloep = Kr("100.00"),
                                                               .BeloepOpptalt = Kr("105.50")}}});
             // Exact, and another day's shortfall.
             t.store.AddKassererOppgjoer(
                 {.Znr = 43,
                  .KassererNr = 9,
                  .Betalingsmidler = {{.BetalingsmiddelNr = kKontant, .Beloep = Kr("100.00")}}});
             // Settled for the day before; even a 99.00 shortfall must not appear on this day.
             t.store.AddKassererOppgjoer({.Znr = 44,
                                          .OppgjoerForDato = t.dag - 1,
                                          .Betalingsmidler = {{.BetalingsmiddelNr = kKontant,
                                                               .Beloep = Kr("100.00"),
                                                               .BeloepOpptalt = Kr("1.00")}}});
         },
         {"1 D7790 20.00 Kassedifferanse 41 Kasserer 7",
          "1 K1900 20.00 Kassedifferanse 41 Kasserer 7",
          "2 D1900 5.50 Kassedifferanse 42 Kasserer 8",
          "2 K7790 5.50 Kassedifferanse 42 Kasserer 8"}},
        {"an unknown article and payment means still post, on the default accounts",
         [](TLitenButikk& t) {
             // The EAN and article number are not in the store, and payment means 9 is
             // unregistered. Both still post, on 3000 and on the bank account 1920.
             t.Bong(10, {{.Ean = 123, .VareNr = 999, .Omsetning = Kr("12.00"), .MvaProsent = 25}},
                    {Betaling(9, "12.00")});
         },
         {"1 K3000 12.00 25% Salg", "1 D1920 12.00 Betalingsmiddel 9"}},
    };
    for (const Tilfelle& t : tilfeller) {
        SCOPED_TRACE(t.navn);
        // A fresh store per case, so receipts and settlements never leak between cases.
        TLitenButikk butikk;
        t.fyll(butikk);
        auto data = butikk.Kontering(butikk.dag);
        EXPECT_EQ(Linjer(*data), t.linjer);
    }
}

// The posting report's day proof on a small day settled as the job settles it (the
// delivered posting definition, folding, penny rounding): its named differences and its
// checks with the verdict, as rows of text.
class TBevisButikk : public TLitenButikk {
public:
    // The log gets its own layer; Poster hands it to the settlement store.
    TBevisButikk() { logg.SetLayer(CreateDataAccessLayer("Sirko")); }

    // A receipt line whose VAT is worked out from its amount, as a till stores it.
    static rader::TBongLinje MvaLinje(const TArtikkel& a, const char* beloep) {
        // The till's VAT is the share included in the amount: amount × rate / (100 + rate),
        // rounded to øre. For 100.00 at 15%, 1500 / 115 = 13.043 gives 13.04. For 39.90, the
        // result is 5.204, giving 5.20.
        rader::TBongLinje linje = Linje(a, beloep);
        // The rate is truncated to a whole number for MulDiv. Every article here has rate 15 or 0.
        const auto sats = static_cast<int64_t>(a.Mva);
        linje.MvaBeloep = linje.Omsetning.MulDiv(sats, 100 + sats).RoundToOere();
        return linje;
    }

    // The day settlement's VAT of each rate: (rate, VAT, amount with VAT).
    void Dagsoppgjoer(const std::vector<std::tuple<double, const char*, const char*>>& satser) {
        // Adds one day settlement for dag and attaches a VAT row per rate under its ZNR.
        const int znr = store.AddDagsOppgjoer({.OppgjoerForDato = dag});
        for (const auto& [sats, mva, brutto] : satser)
            store.Rader().AddDagMva(znr, sats, Kr(mva), Kr(brutto));
    }

    // Settles the day; a replacement names the settlement it replaces, as the settlement
    // object records it. Answers the ZNR.
    int Poster(std::optional<int> erstatter = std::nullopt) {
        // Posts exactly what Kontering folds, so the report reads the same lines the posting test
        // checks.
        auto data = Kontering(dag);
        TDazirazuzsOppgjoerLager lager(
            store.Layer("Sirko"), store.Layer("SirkoStoreVaresalg"), logg,
            [this] { return TSalgsdoegnregel::FraParametere(parametere); });
        TDagsoppgjoer oppgjoer;
        oppgjoer.Dag = dag;
        oppgjoer.Linjer = LesPosteringslinjer(*data);
        // Every general field is accepted. Figure checking is switched off, unlike the demo test,
        // which supplies TallErGodkjent instead.
        oppgjoer.LagreGenFelt = [](int) { return true; };
        oppgjoer.VerifiserTall = false;
        oppgjoer.Erstatter = erstatter;
        const int znr = lager.SkrivDag(oppgjoer).Znr;
        // For a replacement, the replaced ZNR is stored as general field 3106 on the new
        // settlement. The replacement test expects the Erstatter section to show it.
        if (erstatter) store.AddGenFelt("dazirazuzsoppgjoer", znr, 3106, *erstatter);
        return znr;
    }

    // Posts first, so that the report finds the settlement it proves.
    std::map<std::string, std::vector<std::string>> Bevis() {
        Poster();
        return Rapport();
    }

    // The posting report's sections of interest, rows as text.
    std::map<std::string, std::vector<std::string>> Rapport() {
        // A second module runs the report definition from the same import. Its criteria carry only
        // the day, not the deposit numbers.
        TdmFinansoppgjoer modul(
            TMiljoe{.LagKlasse = DataAccessLayerClass, .Parametere = &parametere});
        modul.SettSQLDefinisjoner(definisjoner->SQLDefinisjoner());
        TDynRapCriteria kriterier;
        kriterier.FraDato = kriterier.TilDato = dag;
        modul.HentRapportData(kriterier, &definisjoner->HentRapport("Dazirazuzsrapport_v2"));
        std::map<std::string, std::vector<std::string>> seksjoner;
        for (int i = 0; i < modul.AntallSeksjoner(); ++i) {
            TClientDataSet& rader = modul.DataProvider(i).Data();
            const std::string navn = modul.DataProvider(i).Seksjon().Navn;
            // Only three sections are read. Any other section gets no columns, and the loop
            // condition then skips its rows entirely.
            const std::vector<const char*> kolonner =
                navn == "Dagsbevis" ? std::vector<const char*>{"KONTROLL", "AVVIK", "RESULTAT"}
                : navn == "Dagsbevis_forskjeller"
                    ? std::vector<const char*>{"ART", "TEKST", "ANTALL", "BELOEP", "POSTERT"}
                : navn == "Erstatter" ? std::vector<const char*>{"ERSTATTERZNR", "KONTONR",
                                                                 "ERSTATTET", "NYTT", "DIFFERANSE"}
                                      : std::vector<const char*>{};
            for (rader.First(); !kolonner.empty() && !rader.Eof(); rader.Next()) {
                std::string rad;
                for (const char* kolonne : kolonner) {
                    const TField& felt = rader.FieldByName(kolonne);
                    // Currency columns print with two decimals and others as text, joined by " |
                    // ". For example: "Kassedifferanse | Kasserer 7 … | 1 | -3.00 | Ja".
                    rad += (rad.empty() ? "" : " | ") + (felt.DataType() == TFieldType::ftCurrency
                                                             ? felt.AsCurrency().ToString(2)
                                                             : felt.AsString());
                }
                // Sections with no rows never get an entry. Callers' operator[] then yields an
                // empty vector, which is what the empty expectations compare against.
                seksjoner[navn].push_back(rad);
            }
        }
        return seksjoner;
    }

    TLogg logg;
};

TEST(LevertDefinisjon, TheDayProofNamesEveryDifferenceAndSaysWhetherTheDayProves) {
    // Builds the five expected check rows and the verdict. Each check reads "Stemmer" exactly when
    // its deviation is "0.00". Debit against credit is always expected to be 0.00.
    const auto kontroller = [](const char* salg, const char* mva, const char* oppgjoer,
                               const char* betaling, const char* dom) {
        return std::vector<std::string>{
            std::string("Salg fra bongene mot postert per mva-sats | ") + salg + " | " +
                (std::string(salg) == "0.00" ? "Stemmer" : "Stemmer ikke"),
            std::string("Mva fra bongene mot dagsoppgjøret | ") + mva + " | " +
                (std::string(mva) == "0.00" ? "Stemmer" : "Stemmer ikke"),
            std::string("Betalinger fra bongene mot kassereroppgjørene | ") + oppgjoer + " | " +
                (std::string(oppgjoer) == "0.00" ? "Stemmer" : "Stemmer ikke"),
            std::string("Betalinger fra bongene mot postert debet | ") + betaling + " | " +
                (std::string(betaling) == "0.00" ? "Stemmer" : "Stemmer ikke"),
            "Debet mot kredit i posteringen | 0.00 | Stemmer",
            dom};
    };
    struct Tilfelle {
        const char* navn;
        std::function<void(TBevisButikk&)> fyll;
        std::vector<std::string> forskjeller, kontroller;
    };
    const std::vector<Tilfelle> tilfeller = {
        {"a day that proves",
         [](TBevisButikk& t) {
             // Proves: 100.00 on card, the cashier settlement says 100.00, and the day VAT of
             // 13.04 matches MvaLinje's 13.04.
             t.Bong(10, {TBevisButikk::MvaLinje(kMelk, "100.00")}, {Betaling(kBankkort, "100.00")});
             t.store.AddKassererOppgjoer(
                 {.Betalingsmidler = {{.BetalingsmiddelNr = kBankkort, .Beloep = Kr("100.00")}}});
             t.Dagsoppgjoer({{15, "13.04", "100.00"}});
         },
         {},
         kontroller("0.00", "0.00", "0.00", "0.00", "Dagsbevis | 0.00 | Dagen går opp")},
        {"a cash shortfall, penny rounding, deposit both ways and a training receipt",
         [](TBevisButikk& t) {
             // Amounts: 39.90 + 3.00 = 42.90 paid with 43.00, leaving 0.10 penny rounding on 7771.
             // The cash net is 43.00 - 10.00 = 33.00 and the cashier counted 30.00, a difference
             // of -3.00. The 0% gross is 3.00 - 10.00 = -7.00. The 70.00 training receipt is
             // listed but not posted.
             t.Bong(
                 10,
                 {TBevisButikk::MvaLinje(kBroed, "39.90"), TBevisButikk::MvaLinje(kPant, "3.00")},
                 {Betaling(kKontant, "43.00")});
             t.Bong(11, {TBevisButikk::MvaLinje(kPantelapp, "-10.00")},
                    {Betaling(kKontant, "-10.00")});
             const int trening = t.Bong(12, {TBevisButikk::MvaLinje(kMelk, "70.00")},
                                        {Betaling(kKontant, "70.00")});
             t.store.Exec("UPDATE BONG SET FLGTRENING = 'T' WHERE BONGID = :ID", {{trening}},
                          "SirkoStoreVaresalg");
             // Cashier 7 is linked to employee 4, so the difference text carries the employee's
             // name after "Kasserer 7".
             t.store.AddAnsatt(4, 7, "Kari", "Hansen");
             t.store.AddKassererOppgjoer({.KassererNr = 7,
                                          .AnsattNr = 4,
                                          .UtsalgsstedNr = 1,
                                          .Betalingsmidler = {{.BetalingsmiddelNr = kKontant,
                                                               .Beloep = Kr("33.00"),
                                                               .BeloepOpptalt = Kr("30.00")}}});
             t.Dagsoppgjoer({{15, "5.20", "39.90"}, {0, "0.00", "-7.00"}});
         },
         {"Øreavrunding | Konto 7771 | 1 | 0.10 | Ja",
          "Kassedifferanse | Kasserer 7 Kari Hansen | 1 | -3.00 | Ja",
          "Solgt pant | Kredit | 1 | 3.00 | Ja", "Returnert pant | Debet | 1 | 10.00 | Ja",
          "Treningsbonger | Bonger | 1 | 70.00 | Nei"},
         kontroller("0.00", "0.00", "0.00", "0.00", "Dagsbevis | 0.00 | Dagen går opp")},
        {"cashier settlements that do not agree with the receipts, and VAT that differs",
         [](TBevisButikk& t) {
             // The cashier claims 107.00 against 100.00 on receipts, a 7.00 difference. The VAT is
             // 13.00 against 13.04, a 0.04 difference. The verdict adds them to 7.04.
             t.Bong(10, {TBevisButikk::MvaLinje(kMelk, "100.00")}, {Betaling(kBankkort, "100.00")});
             t.store.AddKassererOppgjoer(
                 {.Betalingsmidler = {{.BetalingsmiddelNr = kBankkort, .Beloep = Kr("107.00")}}});
             t.Dagsoppgjoer({{15, "13.00", "100.00"}});
         },
         {},
         kontroller("0.00", "0.04", "7.00", "0.00",
                    "Dagsbevis | 7.04 | Dagen går ikke opp: mva kassereroppgjør")},
    };
    for (const Tilfelle& t : tilfeller) {
        SCOPED_TRACE(t.navn);
        TBevisButikk butikk;
        t.fyll(butikk);
        auto bevis = butikk.Bevis();
        EXPECT_EQ(bevis["Dagsbevis_forskjeller"], t.forskjeller);
        EXPECT_EQ(bevis["Dagsbevis"], t.kontroller);
    }
}

// A day posted again names the settlement it replaces and what changes per account;
// a day posted once has no such section.
TEST(LevertDefinisjon, AReplacementShowsWhatItReplacesPerAccount) {
    TBevisButikk butikk;
    butikk.Bong(10, {TBevisButikk::MvaLinje(kMelk, "100.00")}, {Betaling(kBankkort, "100.00")});
    // A first posting, with no replacement recorded.
    const int foerste = butikk.Poster();
    EXPECT_TRUE(butikk.Rapport()["Erstatter"].empty());

    // A receipt that came in late.
    butikk.Bong(20, {TBevisButikk::MvaLinje(kBroed, "25.00")}, {Betaling(kKontant, "25.00")});
    // The day is posted again, naming the first ZNR as replaced.
    butikk.Poster(foerste);
    const std::string z = std::to_string(foerste);
    // Columns are the replaced ZNR, account, replaced, new and difference. Credit shows as
    // negative: 3020 goes from 0.00 to -25.00, and cash 1900 rises by the late 25.00.
    EXPECT_EQ(butikk.Rapport()["Erstatter"],
              (std::vector<std::string>{z + " | 1900 | 0.00 | 25.00 | 25.00",
                                        z + " | 1920 | 100.00 | 100.00 | 0.00",
                                        z + " | 3010 | -100.00 | -100.00 | 0.00",
                                        z + " | 3020 | 0.00 | -25.00 | -25.00"}));
}

TEST(LevertDefinisjon, IsImportedOnceAndGivesEveryColumnWithExactMoney) {
    TLitenButikk butikk;
    TStoreBuilder& store = butikk.store;
    // An amount below one øre: it must survive import, SQL and folding unrounded.
    butikk.Bong(10, {Linje(kMelk, "0.0049")}, {Betaling(kKontant, "0.0049")});
    auto data = butikk.Kontering(butikk.dag);

    // Imported once: the files are gone from the program folder and kept in BACKUP/.
    for (const char* fil : kFiler)
        EXPECT_FALSE(fs::exists(fs::path(store.ProgramFolder()) / fil)) << fil;
    // Counts only .ZIP entries in BACKUP; other files there are ignored.
    int arkiver = 0;
    for (const auto& f : fs::directory_iterator(fs::path(store.ProgramFolder()) / "BACKUP"))
        arkiver += f.path().extension() == ".ZIP";
    EXPECT_EQ(arkiver, 3);
    EXPECT_EQ(store
                  .Scalar("SELECT COUNT(*) FROM FINANSRAPPORTSQL WHERE SQLNR BETWEEN 9100 AND "
                          "9199")
                  .AsInteger(),
              3);

    // Every column the posting settlement reads, money as exact currency.
    for (const char* felt : {"DATO", "ZNR", "UTSALGSSTEDNR", "AVDELINGSNR", "DEBETKONTONR",
                             "DEBETBELOEP", "KREDITKONTONR", "KREDITBELOEP", "MVAPROSENT",
                             "FRITEKST1", "FRITEKST2", "FRITEKST3", "ANTALLRADER"})
        EXPECT_NE(data->FindField(felt), nullptr) << felt;
    // Money must come as exact currency, not floating point.
    EXPECT_EQ(data->FieldByName("DEBETBELOEP").DataType(), TFieldType::ftCurrency);
    EXPECT_EQ(data->FieldByName("KREDITBELOEP").DataType(), TFieldType::ftCurrency);
    data->First();
    // The first row is expected to be the sale, credited exactly 0.0049.
    EXPECT_EQ(data->FieldByName("KREDITBELOEP").AsCurrency(), Kr("0.0049"));
    // DATO is expected to be the business day itself.
    EXPECT_EQ(data->FieldByName("DATO").AsDateTime(), butikk.dag);
}

// ---------------------------------------------------------------------------------
// Days of the demo store: every receipt balances and the settlements are its sums, so
// each day's posting must balance and be approved. The accounts are stated here as the
// demo store's accountant set them up, independently of the store's own mapping.

const std::map<int, int> kAvdelingsKonto = {{1, 3010}, {2, 3020},  {3, 3030},  {4, 3040},
                                            {5, 3050}, {6, 3060},  {7, 3070},  {8, 3080},
                                            {9, 3090}, {10, 3000}, {11, 3055}, {12, 3055}};
// Bank cards (1910) on the store's bank account 1920.
const std::map<int, int> kBetalingsKonto = {{1, 1900}, {2, 1920}, {3, 2960}, {4, 1580}, {5, 1590}};
constexpr int kKontantKonto = 1900, kKassedifferanse = 7790;

// Amounts shown exactly, so that a difference reads as one.
std::map<int, std::string> Kroner(const std::map<int, Currency>& beloep) {
    std::map<int, std::string> tekst;
    for (const auto& [nr, b] : beloep)
        tekst[nr] = b.ToString(4);
    return tekst;
}

// Wednesday 28.02.2024 to Tuesday 05.03.2024, Sunday 03.03 closed.
const TDateTime kSisteDemodag = EncodeDate(2024, 3, 5);
constexpr int kDemodager = 7;

// The demo store over a week, with the parameters the job's catalogue adds on its
// first run.
class TDemobutikk : public TLevertButikk {
public:
    // The fixed seed 7 and 240 receipts per day make the demo data repeatable.
    TDemobutikk() : TLevertButikk(kSisteDemodag) {
        demo::TDemoValg valg;
        valg.Dager = kDemodager;
        valg.BongerPerDag = 240;
        valg.SisteDag = kSisteDemodag;
        valg.Froe = 7;
        demo::FyllButikk(store.Layer("Sirko"), valg);
        store.SetParameter("DOGNFORSKYVNING", "3", 1);
        store.SetParameter("GODKJENTTALLAVVIK", "1", 2);
        logg.SetLayer(CreateDataAccessLayer("Sirko"));
    }

    // The business day of a sale: it starts at 03:00.
    static TDateTime Forretningsdag(TDateTime datoTid) { return DateOf(datoTid - 3.0 / 24); }

    // Debit minus credit per account, as the store's figures say it must be.
    std::map<int, Currency> Forventet(TDateTime dag) {
        std::map<int, Currency> netto;
        auto linjer = store.Query(
            "SELECT B.DATOTID, E.AVDELINGSNR, V.OMSETNING FROM BONG B JOIN BONGVARE V ON "
            "V.BONGID = B.BONGID JOIN EANINFO E ON E.EANNR = V.EAN WHERE B.FLGKANSELLERT <> 'T'",
            {}, "SirkoStoreVaresalg");
        for (linjer->First(); !linjer->Eof(); linjer->Next())
            if (Forretningsdag(linjer->Fields(0).AsDateTime()) == dag)
                netto[kAvdelingsKonto.at(linjer->Fields(1).AsInteger())] -=
                    linjer->Fields(2).AsCurrency();
        auto betalinger = store.Query("SELECT B.DATOTID, P.BETALINGSMIDDELNR, P.BELOEP FROM BONG "
                                      "B JOIN BONGBETMID P ON P.BONGID = B.BONGID",
                                      {}, "SirkoStoreVaresalg");
        for (betalinger->First(); !betalinger->Eof(); betalinger->Next())
            if (Forretningsdag(betalinger->Fields(0).AsDateTime()) == dag)
                netto[kBetalingsKonto.at(betalinger->Fields(1).AsInteger())] +=
                    betalinger->Fields(2).AsCurrency();
        // What the cashiers counted against what the receipts say the drawer holds.
        const Currency avvik =
            store
                .Scalar("SELECT COALESCE(SUM(M.BELOEPOPPTALT - M.BELOEP), 0) FROM KASSEREROPPGJOER "
                        "K JOIN "
                        "BETMIDOPPGJOER M ON M.ZNR = K.ZNR WHERE M.BETALINGSMIDDELNR = 1 AND "
                        "K.OPPGJOERFORDATO = :DATO",
                        {{testing::DT(dag)}})
                .AsCurrency();
        // Adding zero would still create keys for 1900 and 7790. A 7790 key would then appear that
        // the posting lacks, and the map comparison would fail.
        if (avvik != Currency()) {
            netto[kKontantKonto] += avvik;
            netto[kKassedifferanse] -= avvik;
        }
        return netto;
    }

    TLogg logg;
};

TEST(LevertDefinisjon, EachDemoDayBalancesPerSalesPointMatchesTheReceiptsAndIsApproved) {
    TDemobutikk butikk;
    TStoreBuilder& store = butikk.store;
    // The range holds night sales and a cashier whose drawer came up short.
    ASSERT_GT(store
                  .Scalar("SELECT COUNT(*) FROM BONG WHERE substr(DATOTID, 12, 2) < '03'", {},
                          "SirkoStoreVaresalg")
                  .AsInteger(),
              0);
    ASSERT_GT(store.Scalar("SELECT COUNT(*) FROM BETMIDOPPGJOER WHERE BELOEPOPPTALT < BELOEP")
                  .AsInteger(),
              0);

    // One settlement store serves every day, with its rule built from the demo parameters.
    TDazirazuzsOppgjoerLager lager(
        store.Layer("Sirko"), store.Layer("SirkoStoreVaresalg"), butikk.logg,
        [&] { return TSalgsdoegnregel::FraParametere(butikk.parametere); });
    TTallAnalyse tall(DataAccessLayerClass, "", "", butikk.parametere);
    int dagerMedKassedifferanse = 0;
    // Walks the seven dates in order, posting each one.
    for (TDateTime dag = kSisteDemodag - (kDemodager - 1); dag <= kSisteDemodag; dag += 1) {
        SCOPED_TRACE(DateToStr(dag));
        auto data = butikk.Kontering(dag);
        // Only the closed Sunday may post nothing; any other empty day fails.
        if (data->IsEmpty()) {
            EXPECT_EQ(IsoDayOfWeek(dag), 7) << "only the closed Sunday posts nothing";
            continue;
        }
        // Three sums: debit per sales point, credit per sales point, and debit minus credit per
        // account.
        std::map<int, Currency> debetPerSted, kreditPerSted, netto;
        for (data->First(); !data->Eof(); data->Next()) {
            const int sted = data->FieldByName("UTSALGSSTEDNR").AsInteger();
            const TField& debet = data->FieldByName("DEBETKONTONR");
            const TField& kredit = data->FieldByName("KREDITKONTONR");
            if (!debet.IsNull()) {
                debetPerSted[sted] += data->FieldByName("DEBETBELOEP").AsCurrency();
                netto[debet.AsInteger()] += data->FieldByName("DEBETBELOEP").AsCurrency();
            }
            if (!kredit.IsNull()) {
                kreditPerSted[sted] += data->FieldByName("KREDITBELOEP").AsCurrency();
                netto[kredit.AsInteger()] -= data->FieldByName("KREDITBELOEP").AsCurrency();
            }
        }
        // Each sales point must balance on its own, not only the day as a whole.
        EXPECT_EQ(Kroner(debetPerSted), Kroner(kreditPerSted));
        // The per-account net must equal the figures computed independently from BONG, BONGVARE,
        // BONGBETMID and the cashier settlements.
        EXPECT_EQ(Kroner(netto), Kroner(butikk.Forventet(dag)));
        // Counts days whose posting touches 7790; at least one must, as asserted after the loop.
        dagerMedKassedifferanse += netto.count(kKassedifferanse) > 0;

        TDagsoppgjoer oppgjoer;
        oppgjoer.Dag = dag;
        oppgjoer.Linjer = LesPosteringslinjer(*data);
        oppgjoer.LagreGenFelt = [](int) { return true; };
        // Approval here depends on the figure analysis for the day.
        oppgjoer.TallErGodkjent = [&](TDateTime d) { return tall.ErGodkjent(d); };
        const TDagsresultat resultat = lager.SkrivDag(oppgjoer);
        EXPECT_GT(resultat.Znr, 0);
        EXPECT_TRUE(resultat.Godkjent);
        // Any message from the settlement counts as a failure, even when the settlement is
        // approved.
        for (const std::string& melding : resultat.Meldinger)
            ADD_FAILURE() << melding;
    }
    EXPECT_GT(dagerMedKassedifferanse, 0);
}

} // namespace
} // namespace sirko
