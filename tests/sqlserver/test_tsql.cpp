// Every statement the program can send to SQL Server, parsed as T-SQL the way the
// server receives it after the layer's rewrite. Three sources, each its own test:
//
//  - the delivered definitions' SQL, read from definitions/*.json;
//  - the named statements of the fixed fetch codes, the figures module (the day list
//    of both products), the settlement store, the job and the setup;
//  - what the programs really send in a night on a demo store: the setup command,
//    the nightly job with its export and posting report, and the six staff reports,
//    recorded by the layer (ZURIDIRAD_SQLOPPTAK) in the common dialect; and the SQL
//    Server branches (upgrades with the server's schema functions, the log, the
//    parameter catalogue, the job's lock) run against a recording layer with the SQL
//    Server dialect selected.
//
// The embedded store's own statements (its catalogue questions, its procedure bodies)
// are never sent to a server; bare_innebygd.json lists them with what the server gets
// instead, and a recorded statement found in neither list nor parsing fails.
#include "TsqlSjekk.h"

#include "../core/CoreTestSupport.h"
#include "../support/KjoerProgram.h"
#include "../support/ScopedGlobal.h"
#include "../support/SqliteRader.h"

#include "db/DBFunksjoner.h"
#include "db/SQLRecording.h"
#include "engine/FasteHentekoderSQL.h"
#include "engine/FinansOppgjoerSQL.h"
#include "job/Databaseoppgradering.h"
#include "job/DazirazuzsOppgjoerJobbSQL.h"
#include "job/JobbLaas.h"
#include "job/OppsettSQL.h"
#include "saft/SaftSQL.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "settlement/DazirazuzsOppgjoerSQL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

using namespace sirko;
using namespace sirko::testing;

namespace {

namespace fs = std::filesystem;

std::vector<TTsqlSetning> FraProgrammet(const std::string& kilde,
                                        const std::vector<std::string>& programtekster) {
    std::vector<TTsqlSetning> setninger;
    for (const std::string& tekst : programtekster)
        setninger.push_back({kilde, SomSqlServerFaarDen(tekst)});
    return setninger;
}

TEST(Tsql, TheDeliveredDefinitionsStatementsParse) {
    std::vector<TTsqlSetning> setninger;
    for (const auto& fil : fs::directory_iterator(std::string(SIRKO_SOURCE_DIR) + "/definitions")) {
        if (fil.path().extension() != ".json") continue;
        std::ifstream inn(fil.path());
        const auto definisjon = nlohmann::json::parse(inn);
        if (!definisjon.contains("sql")) continue;
        for (const auto& sql : definisjon["sql"]) {
            std::string tekst;
            for (const auto& linje : sql["SQLTEKST"])
                tekst += (tekst.empty() ? "" : "\n") + linje.get<std::string>();
            setninger.push_back(
                {fil.path().filename().string() + " SQL " + std::to_string(sql["SQLNR"].get<int>()),
                 SomSqlServerFaarDen(tekst)});
        }
    }
    ASSERT_GE(setninger.size(), 7u) << "the two posting definitions hold seven statements";
    SjekkTsql(setninger);
}

TEST(Tsql, TheNamedStatementsOfTheFetchCodesSettlementsJobSetupAndCashRegisterFileParse) {
    const std::vector<std::string> hentekoder{
        kSqlKode10, kSqlKode10BetMid, kSqlKode11, kSqlKode11BetMid, kSqlKode12, kSqlKode12BetMid,
        kSqlKode13, kSqlKode13BetMid, kSqlKode14, kSqlKode14BetMid, kSqlKode20, kSqlKode20BetMid,
        kSqlKode21, kSqlKode21BetMid, kSqlKode22, kSqlKode22BetMid, kSqlKode23, kSqlKode23BetMid,
        kSqlKode24, kSqlKode24BetMid, kSqlKode30, kSqlKode30BetMid, kSqlKode39, kSqlKode39BetMid,
        kSqlDagMvaPeriode, kSqlDagMvaDag, kSqlPosenr, kSqlBankkortPeriode, kSqlBankkortDag,
        kSqlKHSData,
        // The goods sales of a formula: the statement and the period it always has.
        std::string(kSqlVaresalg) + kSqlVaresalgPeriode, kSqlSystem, kSqlDagListeMSSQL,
        kSqlAnsattKasserer, kSqlAnsattHistoriskKasserer, kSqlUtsalgssteder, kSqlKontoer,
        kSqlAvdelinger, kSqlBankKonto, kSqlVareegenskaper, kSqlKasseNrListe, kSqlVaregrupper,
        kSqlUnderavdelinger};
    std::vector<std::string> oppgjoer{sql::kFinnUgodkjentOppgjoer,
                                      sql::kStoersteZnr,
                                      sql::kVirksomhetsId,
                                      sql::kBongSpenn,
                                      sql::kNyttHode,
                                      sql::kGjenbruktHode,
                                      sql::kSlettLinjer,
                                      sql::kSlettGenFelt,
                                      sql::kSlettHode,
                                      sql::kGodkjenn,
                                      sql::kGodkjenteUeksporterte,
                                      sql::kMarkerEksportert,
                                      sql::kMarkerSlettet,
                                      sql::kOppgjoerForDato,
                                      sql::kUgodkjenteForDato,
                                      sql::kUferdigeOppgjoer,
                                      sql::kOppgjorteDager,
                                      sql::kUsendteOppgjoer,
                                      sql::kNyLinje,
                                      sql::kSummer,
                                      sql::kSummerPerUtsalgssted,
                                      sql::kAvrundingslinje,
                                      sql::kOppdaterAvrunding,
                                      sql::kGodkjenningssummer,
                                      sql::kKasserMedSalg,
                                      sql::kNyRegnskapsfil,
                                      sql::kRegnskapsfilSendt,
                                      sql::kDagensRegnskapsfiler,
                                      sql::kDagensOppgjoer,
                                      sql::kDagensReverseringsvalg,
                                      sql::kUsendteRegnskapsfiler,
                                      sql::kDagerMedUreversertErstattet,
                                      sql::kOppgjoerstatus,
                                      sql::kKontertKassetall,
                                      sql::kMeldtEndring,
                                      sql::kSlettMeldtEndring,
                                      sql::kEksportert,
                                      sql::kSisteKildeendring,
                                      sql::kUtsalgsstederMedSalg,
                                      sql::kUtsalgsstedGln,
                                      sql::kPosteringsfilOppgjoerV2,
                                      sql::kPosteringsfilOppgjoerV3,
                                      sql::kPosteringsfilButikk,
                                      sql::kPosteringsfilUtsalgsstedGln,
                                      sql::kPosteringsfilButikkGln,
                                      sql::kPosteringsfilOppgjoersfelt,
                                      sql::kPosteringsfilKasser,
                                      sql::kPosteringsfilUtsalgssteder,
                                      sql::kPosteringsfilFirma,
                                      sql::kPosteringsfilLinjer};
    std::vector<std::string> jobb{
        jobbsql::kAntallBonger,
        jobbsql::kFoersteBong,
        jobbsql::kHoeyesteBong,
        jobbsql::kNyeBonger,
        jobbsql::kEndredeDager,
        oppsettsql::kInstallertVersjon,
        oppsettsql::kSlettVareegenskaper,
        oppsettsql::kVareegenskap41,
        oppsettsql::kVareegenskap42,
        oppsettsql::kOpprettBankkortMSSQL,
        oppsettsql::kOpprettRegnskapsfilerMSSQL,
        oppsettsql::kBankkortIHoveddatabasen,
        oppsettsql::kBankkortISalgsdatabasen,
        oppsettsql::kLeggTilBankkort,
        oppsettsql::kFinnTidsstyring,
        oppsettsql::kLeggTilTidsstyring,
    };
    for (const char* sql : oppsettsql::kOppryddinger)
        jobb.push_back(sql);
    const std::vector<std::string> saftfil{
        saft::sql::kFirma,
        saft::sql::kKontoer,
        saft::sql::kAnsatte,
        saft::sql::kArtikler,
        saft::sql::kVaregrupper,
        saft::sql::kBetalingsmidler,
        saft::sql::kBankkort,
        saft::sql::kSalgssteder,
        saft::sql::kSaftkoder,
        saft::sql::kKasseoppgjoer,
        saft::sql::kKasseoppgjoerBetalinger,
        saft::sql::kFoersteKasseoppgjoer,
        saft::sql::kKassereroppgjoer,
        saft::sql::kKassereroppgjoerBetalinger,
        saft::sql::kKasser,
        saft::sql::kMvaSatser,
        saft::sql::kBongerIPerioden,
        saft::sql::kGrandtotalFoer,
        saft::sql::kRegisterdagLinjer,
        saft::sql::kRegisterdagBetalinger,
    };

    std::vector<TTsqlSetning> setninger = FraProgrammet("fetch codes and figures", hentekoder);
    for (auto& s : FraProgrammet("settlement store", oppgjoer))
        setninger.push_back(std::move(s));
    for (auto& s : FraProgrammet("job and setup", jobb))
        setninger.push_back(std::move(s));
    for (auto& s : FraProgrammet("cash-register file", saftfil))
        setninger.push_back(std::move(s));
    SjekkTsql(setninger);
}

// ---- what the programs send ---------------------------------------------------------

// Keeps every statement, answers no rows; a statement that asks for a number gets 0.
class TOpptaksLag : public TDataAccessLayer {
public:
    explicit TOpptaksLag(const std::string& navn, std::vector<TSentStatement>& opptak)
        : TDataAccessLayer(navn), opptak_(opptak) {}

    std::unique_ptr<TClientDataSet> OpenQuery(const std::string& sql) override {
        return OpenQueryParams(sql, std::nullopt);
    }
    std::unique_ptr<TClientDataSet> OpenQueryParams(const std::string& sql,
                                                    const TParams&) override {
        opptak_.push_back({TSentKind::Query, ConnectionName(), sql});
        auto ds = std::make_unique<TClientDataSet>();
        ds->AddFieldDef("X", TFieldType::ftInteger);
        ds->CreateDataSet();
        if (sql.find("sp_getapplock") != std::string::npos) ds->AppendRecord({Variant(0)});
        ds->First();
        return ds;
    }
    void ExecSQL(const std::string& sql) override { ExecSQLParams(sql, std::nullopt); }
    void ExecSQLParams(const std::string& sql, const TParams&) override {
        opptak_.push_back({TSentKind::Statement, ConnectionName(), sql});
    }
    int ExecProc(const std::string& navn, const TParams& verdier) override {
        opptak_.push_back({TSentKind::Procedure, ConnectionName(), navn,
                           verdier ? static_cast<int>(verdier->size()) : 0});
        return 0;
    }
    std::unique_ptr<TDatabaseTransaction> BeginDatabaseTransaction() override {
        struct TIngen : TDatabaseTransaction {
            void Commit() override {}
        };
        return std::make_unique<TIngen>();
    }

private:
    std::vector<TSentStatement>& opptak_;
};

// A night on a demo store, every program run with the recording on; the records of
// the whole suite, read once.
class Natten : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mappe_ = new TempFolder("tsql-natt");
        opptak_ = new std::vector<TSentStatement>(KjoerNatten(*mappe_));
    }
    static void TearDownTestSuite() {
        delete opptak_;
        delete mappe_;
        opptak_ = nullptr;
        mappe_ = nullptr;
    }

    static std::vector<TSentStatement> KjoerNatten(const TempFolder& mappe) {
        const std::string fil = mappe.File("opptak.txt");
        const std::vector<std::string> env{
            "SIRKO_PROGRAMDIR=" + mappe.Path().string() + "/", "ZURIDIRAD_NOW=2024-03-05 03:30:00",
            "ZURIDIRAD_SQLOPPTAK=" + fil, "QT_QPA_PLATFORM=offscreen"};
        auto kjoer = [&](const std::string& program, const std::vector<std::string>& args) {
            const auto r = KjoerProgram(program, args, env);
            EXPECT_EQ(r.ExitCode, 0) << program << " " << (args.empty() ? "" : args[0]) << "\n"
                                     << r.Feil;
        };
        // The demo store is filled without the recording: it is no part of the program.
        const auto fylt =
            KjoerProgram("demobutikk", {"--dager", "4", "--bonger", "60", "--siste", "04.03.2024"},
                         {env[0], env[1]});
        EXPECT_EQ(fylt.ExitCode, 0) << fylt.Feil;
        for (const auto& cds : fs::directory_iterator(SIRKO_DEFINISJONSMAPPE))
            if (cds.path().extension() == ".CDS")
                fs::copy_file(cds.path(), mappe.Path() / cds.path().filename());
        kjoer("zuridirad", {"-LESINNOPPSETT"});
        const std::string store = mappe.File("data/Sirko.db");
        LesRader(store, "UPDATE PARAMETERE SET VERDI = '" + mappe.File("regnskap") +
                            "' WHERE NAVN = 'DAZIRAZUZSSTI'");
        LesRader(store, "UPDATE PARAMETERE SET VERDI = '" + mappe.File("pdf") +
                            "' WHERE NAVN = 'DAZIRAZUZSSTIPDF'");
        LesRader(store, "UPDATE PARAMETERE SET VERDI = '0' WHERE NAVN = 'DAZIRAZUZBEHANDLINGSTID'");
        kjoer("zuridirad", {"-ZURIDIRAD", "-PARAMS", "VISIKKEGODKJENT=T"});
        for (const char* rapport : {"Kasseroppgjør", "Dagsrapport", "Bankkortavstemming",
                                    "Posenummer", "Linjeoppgjør", "Periodeoversikt"})
            kjoer("finansrapport", {"--request", std::string(rapport) + ",Dato:02.03.2024,PDF:" +
                                                     mappe.File("rapporter") + ",r.pdf"});
        EXPECT_TRUE(fs::exists(mappe.File("regnskap"))) << "the night exported nothing";
        return ReadSQLRecording(fil);
    }

    static inline TempFolder* mappe_ = nullptr;
    static inline std::vector<TSentStatement>* opptak_ = nullptr;
};

// The embedded store's own statements: prefix of the program text -> why no server gets it.
std::map<std::string, std::string> BareInnebygd() {
    std::ifstream inn(TsqlMappe() + "bare_innebygd.json");
    std::map<std::string, std::string> liste;
    for (const auto& s : nlohmann::json::parse(inn)) {
        EXPECT_FALSE(s.at("grunn").get<std::string>().empty()) << s.dump();
        liste[Sammenpresset(s.at("sql").get<std::string>())] = s.at("grunn").get<std::string>();
    }
    return liste;
}

std::vector<TTsqlSetning> SomSqlServerFaarDem(const std::vector<TSentStatement>& opptak,
                                              std::set<std::string>* brukteUnntak = nullptr) {
    const auto innebygd = BareInnebygd();
    std::vector<TTsqlSetning> setninger;
    std::set<std::string> sett;
    for (const TSentStatement& s : opptak) {
        if (!sett.insert(std::to_string(static_cast<int>(s.Kind)) + s.Text + "/" +
                         std::to_string(s.ValueCount))
                 .second)
            continue;
        const std::string kilde =
            s.Database + " " + (s.Kind == TSentKind::Procedure ? "procedure" : "statement");
        if (s.Kind == TSentKind::Procedure) {
            setninger.push_back({kilde, ProsedyrekallSomTsql(s.Text, s.ValueCount)});
            continue;
        }
        const std::string tekst = Sammenpresset(s.Text);
        const auto unntak = std::find_if(innebygd.begin(), innebygd.end(),
                                         [&](const auto& u) { return tekst.starts_with(u.first); });
        if (unntak != innebygd.end()) {
            if (brukteUnntak) brukteUnntak->insert(unntak->first);
            continue;
        }
        setninger.push_back({kilde, SomSqlServerFaarDen(s.Text)});
    }
    return setninger;
}

// The program's SQL Server branches, run against a recording layer: the upgrades with
// the server's schema functions (a store that has none of the columns yet), the
// parameter catalogue on a store without its newer columns, the log, and the lock.
std::vector<TSentStatement> SqlServerGrenene() {
    std::vector<TSentStatement> opptak;
    FreeDBHlpr();
    SelectMSSQL();
    TScopedGlobal lagKlasse(DataAccessLayerClass,
                            TDataAccessLayerClass([&opptak](const std::string& navn) {
                                return std::make_unique<TOpptaksLag>(navn, opptak);
                            }));
    TLogg logg;
    logg.SetLayer(DataAccessLayerClass("Sirko"), TDialekt::MSSQL);
    TZRBParams parametere;
    parametere.SetLayer(DataAccessLayerClass("Sirko"), TDialekt::MSSQL);
    parametere.InstallDefaultParams();
    const TMiljoe miljoe{.LagKlasse = DataAccessLayerClass,
                         .Parametere = &parametere,
                         .Logg = &logg,
                         .Dialekt = TDialekt::MSSQL,
                         .DBFunksjoner = DBFunksjonerClassOf<TMSSQLDBFunksjoner>()};
    TDatabaseoppgradering(miljoe).OppgraderOppsett();
    EXPECT_NE(TJobbLaas::TaIDatabasen(DataAccessLayerClass("Sirko")), nullptr);
    FreeDBHlpr();
    return opptak;
}

TEST_F(Natten, EverythingTheProgramsSendParses) {
    std::vector<TSentStatement> alle = *opptak_;
    for (auto& s : SqlServerGrenene())
        alle.push_back(std::move(s));
    const auto setninger = SomSqlServerFaarDem(alle);
    // The night really ran: its posting, its report and the staff reports were sent.
    const auto sendt = [&](const std::string& bit) {
        return std::any_of(setninger.begin(), setninger.end(), [&](const TTsqlSetning& s) {
            return s.Tekst.find(bit) != s.Tekst.npos;
        });
    };
    for (const char* bit :
         {"DATEADD(hour", "INSERT INTO DAZIRAZUZSOPPGJOERLINJE", "DAZIRAZUZSKONTO",
          "FROM KASSEREROPPGJOER KO", "sp_getapplock", "ALTER TABLE", "GENFELTID"})
        EXPECT_TRUE(sendt(bit)) << bit;
    SjekkTsql(setninger);
}

// Each reviewed entry still earns its place: the list of the embedded store's own
// statements names only statements the night sends, and every gap of the parser is a
// statement that is sent and still fails.
TEST_F(Natten, TheReviewedListsHoldOnlyWhatIsStillTrue) {
    std::vector<TSentStatement> alle = *opptak_;
    for (auto& s : SqlServerGrenene())
        alle.push_back(std::move(s));
    std::set<std::string> brukteUnntak;
    auto setninger = SomSqlServerFaarDem(alle, &brukteUnntak);
    for (const auto& [tekst, grunn] : BareInnebygd())
        EXPECT_TRUE(brukteUnntak.count(tekst)) << "no longer sent: " << tekst;

    // The gaps may also be among the definitions and the named statements, which the
    // other tests parse; they are sent in a night too, or listed there.
    const auto utfall = SjekkTsql(setninger);
    for (const auto& [tekst, grunn] : Parserhull())
        EXPECT_TRUE(utfall.Feilet.count(tekst))
            << "listed as a gap but parses now or is no longer sent: " << tekst;
}

} // namespace
