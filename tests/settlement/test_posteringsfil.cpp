// The posting file of a settlement: versions 2 and 3 against golden files byte for
// byte, the key and GLN rules, the way the file reaches its name (never half written
// under a name that is shipped, an older file replaced), the stamp that follows only a
// whole file, test mode, and a settlement that is missing or deleted. The layout rules
// that need no database (amount rounding, omitted attributes) are checked on the
// writer alone.
#include "settlement/Dazirazuzsoppgjoer.h"
#include "settlement/Posteringsfil.h"

#include "core/Exceptions.h"
#include "core/Filer.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "support/StoreBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <iterator>

namespace sirko {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TStoreBuilder;

// Amounts are written as text, so values on the half øre such as "100.005" reach Currency::Parse
// as written and never pass through a binary double literal.
Currency Kr(const char* tekst) {
    return Currency::Parse(tekst);
}

// Binary mode keeps line endings and bytes as they are, so golden files compare byte for byte; a
// file that cannot be opened reads as an empty string.
std::string LesBytes(const fs::path& fil) {
    std::ifstream inn(fil, std::ios::binary);
    return {std::istreambuf_iterator<char>(inn), std::istreambuf_iterator<char>()};
}

// Golden files are found through SIRKO_SOURCE_DIR, so the result does not depend on the directory
// the runner starts in.
std::string Fasit(const char* navn) {
    return LesBytes(fs::path(SIRKO_SOURCE_DIR) / "tests/settlement/data" / navn);
}

// The names are sorted because directory_iterator gives no order, and ElementsAre compares in
// order; the folder must exist or the iterator throws.
std::vector<std::string> Filer(const fs::path& mappe) {
    std::vector<std::string> navn;
    for (const auto& fil : fs::directory_iterator(mappe))
        navn.push_back(fil.path().filename().string());
    std::sort(navn.begin(), navn.end());
    return navn;
}

constexpr int kZnrV2 = 15; // the golden version 2 settlement
constexpr int kZnrV3 = 16; // the golden version 3 settlement
// The expected names carry the settlement date, the store's GLN (not a sales point's), and the
// ZNR; the version 3 name adds the settlement's revision after one more dash.
constexpr const char* kFilV2 = "QYDazirazuz20110201-7080000000001-15.xml";
constexpr const char* kFilV3 = "QYDazirazuz20110202-7080000000001-16-2.xml";

class Posteringsfil : public ::testing::Test {
protected:
    // Each test gets a fresh store holding both golden settlements. Version 2 is the default here,
    // and test mode is off until a test sets "T".
    Posteringsfil() {
        parametere.SetLayer(CreateDataAccessLayer("Sirko"));
        logg.SetLayer(CreateDataAccessLayer("Sirko"));
        store.SetParameter("DAZIRAZUZSNAVN", "Dazirazuzsoppgjoer_v2");
        store.SetParameter("DAZIRAZUZTESTMODUS", "F", 4);
        // The legal name holds an ampersand and a non-ASCII letter, so the golden files cover how
        // field 7008 is escaped and encoded.
        store.SetSystemoppsett({.JuridiskNavn = "Brødrene Hansen & Co"});
        LeggTilOppgjoerV2();
        LeggTilOppgjoerV3();
        // Texts the settlement store leaves out are NULL, not empty.
        store.Exec("UPDATE DAZIRAZUZSOPPGJOERLINJE SET FRITEKST1 = NULLIF(FRITEKST1, ''), "
                   "FRITEKST2 = NULLIF(FRITEKST2, ''), FRITEKST3 = NULLIF(FRITEKST3, '')");
    }

    // The smallest whole settlement: one sales point 0 with a GLN, one register, two lines.
    void LeggTilOppgjoerV2() {
        // TDateTime counts whole days, so dag is midnight and dag + 1 is the following midnight.
        const TDateTime dag = EncodeDate(2011, 2, 1);
        store.AddDazirazuzsOppgjoer({.Znr = kZnrV2,
                                     .OppgjoerForDato = dag,
                                     .FoersteSalg = EncodeDateTime(2011, 2, 1, 8, 2, 3),
                                     .SisteSalg = EncodeDateTime(2011, 2, 1, 21, 15, 0),
                                     .Godkjent = dag + 1,
                                     .VirksomhetsId = 42});
        // The 3100 rows give a sales point's GLN, keyed by the sales point number in the fourth
        // argument; the version 2 key takes the GLN of the lowest number.
        store.AddGenFelt("dazirazuzsoppgjoer", kZnrV2, 3100, 0, "7080000000123");
        store.AddGenFelt("dazirazuzsoppgjoer", kZnrV2, 3101, 3, "3");
        store.AddGenFelt("dazirazuzsoppgjoer", kZnrV2, 3103, 1250);
        // Debit only, no VAT rate, a text to escape.
        store.AddDazirazuzsLinje({.Znr = kZnrV2,
                                  .Dato = dag,
                                  .UtsalgsstedNr = 0,
                                  .AvdelingsNr = 10,
                                  .DebetKontoNr = 1920,
                                  .DebetBeloep = Kr("1250"),
                                  .FriTekst1 = "Kaffe & \"vafler\" <3>"});
        // Credit only, VAT rate 0.
        store.AddDazirazuzsLinje({.Znr = kZnrV2,
                                  .Dato = dag,
                                  .UtsalgsstedNr = 0,
                                  .KreditKontoNr = 3000,
                                  .KreditBeloep = Kr("1250"),
                                  .FriTekst2 = "REF-1",
                                  .FriTekst3 = "Salg"});
        // This rate lands on the credit line, because that is the line added last.
        SettSisteMvaProsent(0);
    }

    // Two sales points and two registers written out of order, amounts on the half
    // øre, a line without sales point, department or debit side.
    void LeggTilOppgjoerV3() {
        const TDateTime dag = EncodeDate(2011, 2, 2);
        store.AddDazirazuzsOppgjoer({.Znr = kZnrV3,
                                     .OppgjoerForDato = dag,
                                     .FoersteSalg = EncodeDateTime(2011, 2, 2, 8, 0, 0),
                                     .SisteSalg = EncodeDateTime(2011, 2, 2, 20, 0, 0),
                                     .Godkjent = dag + 1,
                                     .VirksomhetsId = 42,
                                     .Revisjon = 2});
        // The GLNs and registers are added highest number first, so the files show that the writer
        // orders them itself.
        store.AddGenFelt("dazirazuzsoppgjoer", kZnrV3, 3100, 2, "7080000000222");
        store.AddGenFelt("dazirazuzsoppgjoer", kZnrV3, 3100, 0, "7080000000123");
        store.AddGenFelt("dazirazuzsoppgjoer", kZnrV3, 3101, 5, "5");
        store.AddGenFelt("dazirazuzsoppgjoer", kZnrV3, 3101, 3, "3");
        store.AddDazirazuzsLinje({.Znr = kZnrV3,
                                  .Dato = dag,
                                  .UtsalgsstedNr = 2,
                                  .AvdelingsNr = 20,
                                  .DebetKontoNr = 1920,
                                  .DebetBeloep = Kr("100.005"),
                                  .KreditKontoNr = 3000,
                                  .KreditBeloep = Kr("100.005"),
                                  .FriTekst1 = "Kiosk"});
        // This call must come before the next line is added, or the rate of 25 would land on the
        // line without a sales point.
        SettSisteMvaProsent(25);
        // The line has a time of day, no sales point, and a credit of minus half an øre. The
        // credit sum is 100.005 + (-0.005) = 100.000, so it prints as 100.00, while the debit sum
        // of 100.005 rounds to 100.01.
        store.AddDazirazuzsLinje({.Znr = kZnrV3,
                                  .Dato = EncodeDateTime(2011, 2, 2, 12, 30, 0),
                                  .UtsalgsstedNr = std::nullopt,
                                  .KreditKontoNr = 7771,
                                  .KreditBeloep = Kr("-0.005")});
    }

    // The row writer would bind an optional VAT rate as a date-time (the date-time type
    // is a double), so the rate is set on the line last added, as the settlement store
    // binds it: a plain number.
    void SettSisteMvaProsent(double prosent) {
        // The newest line is found as the highest id, so this relies on ids rising in the order
        // lines are added.
        store.Exec("UPDATE DAZIRAZUZSOPPGJOERLINJE SET MVAPROSENT = :MVAPROSENT WHERE "
                   "DAZIRAZUZSOPPGJOERLINJEID = (SELECT MAX(DAZIRAZUZSOPPGJOERLINJEID) FROM "
                   "DAZIRAZUZSOPPGJOERLINJE)",
                   {{prosent}});
    }

    // Each call builds a new object over both layers, so a test sets DAZIRAZUZSNAVN before it asks
    // for one.
    std::unique_ptr<TDazirazuzsOppgjoer> Oppgjoer() {
        return std::make_unique<TDazirazuzsOppgjoer>(miljoe, store.Layer("Sirko"),
                                                     store.Layer("SirkoStoreVaresalg"));
    }

    // A settlement counts as exported once XMLGENERERT holds a value; NULL means never stamped.
    bool Eksportert(int znr) {
        return !store.Scalar("SELECT XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR", {{znr}})
                    .IsNull();
    }

    TStoreBuilder store;
    TZRBParams parametere;
    TLogg logg;
    // Members are initialised in declaration order, so store, parametere and logg must stay
    // declared above miljoe and mappe, which read them.
    TMiljoe miljoe{
        .LagKlasse = DataAccessLayerClass,
        .Parametere = &parametere,
        .Logg = &logg,
        .ProgramMappe = store.ProgramFolder(),
        .DBFunksjoner = DBFunksjonerClass,
        .Programversjon = "1.2.3.4",
        .Nettverksadresse = "10.0.0.7",
        .Maskinnavn = "BAKROM1",
    };
    // The trailing slash lets file names be appended directly. The folder is not created here; the
    // export creates it, which is why test mode can find it absent.
    const std::string mappe = store.ProgramFolder() + "eksport/";
};

struct TFasitCase {
    const char* Dazirazuzsnavn;
    int Znr;
    const char* Filnavn;
    const char* Fasit;
};

TEST_F(Posteringsfil, WritesBothVersionsByteForByteAndStampsTheSettlement) {
    // Both cases write into the same store and folder, so the first file is still there when the
    // second is written.
    const TFasitCase cases[] = {
        {"Dazirazuzsoppgjoer_v2", kZnrV2, kFilV2, "posteringsfil_v2.xml"},
        {"Dazirazuzsoppgjoer_v3", kZnrV3, kFilV3, "posteringsfil_v3.xml"},
    };
    for (const TFasitCase& c : cases) {
        SCOPED_TRACE(c.Fasit);
        store.SetParameter("DAZIRAZUZSNAVN", c.Dazirazuzsnavn);
        auto oppgjoer = Oppgjoer();
        // Checking that no stamp exists first shows that the stamp seen afterwards comes from this
        // export.
        ASSERT_FALSE(Eksportert(c.Znr));
        oppgjoer->EksporterOppgjoer(c.Znr, mappe);

        EXPECT_EQ(oppgjoer->SisteFil(), mappe + c.Filnavn);
        EXPECT_EQ(LesBytes(oppgjoer->SisteFil()), Fasit(c.Fasit));
        EXPECT_TRUE(Eksportert(c.Znr));
    }
    // Nothing but the two files: no temporary file stays behind.
    EXPECT_THAT(Filer(mappe), ElementsAre(kFilV2, kFilV3));
}

// The version 3 settlement is written as version 2. Its name drops the revision, and its key takes
// the GLN of sales point 0, even though sales point 2 was added first.
TEST_F(Posteringsfil, Version2KeyTakesTheGlnOfTheLowestSalesPointAndTheNameTheStoreGln) {
    auto oppgjoer = Oppgjoer();
    oppgjoer->EksporterOppgjoer(kZnrV3, mappe);
    EXPECT_EQ(oppgjoer->SisteFil(), mappe + "QYDazirazuz20110202-7080000000001-16.xml");
    const std::string tekst = LesBytes(oppgjoer->SisteFil());
    EXPECT_THAT(tekst, HasSubstr("<trans pky=\"20110202-7080000000123-16\" sto=\"1001\" "
                                 "mst=\"13\" etrn=\"16\" edt=\"2011-02-02 00:00:00\" "
                                 "eanl=\"7080000000123\" damt=\"100.01\" camt=\"100.00\">"));

    // A settlement without sales points or lines: an empty GLN and zero sums.
    store.AddDazirazuzsOppgjoer({.Znr = 17, .OppgjoerForDato = EncodeDate(2011, 2, 3)});
    // With no GLN rows, the key keeps both dashes around an empty GLN: "20110203--17".
    oppgjoer->EksporterOppgjoer(17, mappe);
    EXPECT_THAT(LesBytes(oppgjoer->SisteFil()),
                HasSubstr("<trans pky=\"20110203--17\" sto=\"1001\" mst=\"13\" etrn=\"17\" "
                          "edt=\"2011-02-03 00:00:00\" eanl=\"\" damt=\"0.00\" camt=\"0.00\">"));
}

// An empty folder argument means Katalog, which starts as the program folder plus
// "Dazirazuzsoppgjoer/".
TEST_F(Posteringsfil, AnEmptyFolderMeansKatalogAndAGivenFolderBecomesIt) {
    auto oppgjoer = Oppgjoer();
    EXPECT_EQ(oppgjoer->Katalog, store.ProgramFolder() + "Dazirazuzsoppgjoer/");
    oppgjoer->EksporterOppgjoer(kZnrV2, "");
    EXPECT_EQ(oppgjoer->SisteFil(), store.ProgramFolder() + "Dazirazuzsoppgjoer/" + kFilV2);
    EXPECT_TRUE(fs::exists(oppgjoer->SisteFil()));

    // Missing parent folders are created; the folder is kept for the next call.
    const std::string dyp = store.ProgramFolder() + "a/b/c";
    // A folder given without a trailing slash is stored with one, and it stays Katalog for later
    // calls that pass an empty folder.
    oppgjoer->EksporterOppgjoer(kZnrV2, dyp);
    EXPECT_EQ(oppgjoer->Katalog, dyp + "/");
    oppgjoer->EksporterOppgjoer(kZnrV3, "");
    EXPECT_EQ(oppgjoer->SisteFil(), dyp + "/QYDazirazuz20110202-7080000000001-16.xml");
}

// An older file and a stale working copy are both present. Two runs show that the second run also
// replaces the first run's own output, leaving only the final name behind.
TEST_F(Posteringsfil, ARerunReplacesTheFileAndALeftoverTemporaryFile) {
    fs::create_directories(mappe);
    const std::string fil = mappe + kFilV2;
    std::ofstream(fil) << "an older, different file";
    // What a run killed while writing leaves: only under the hidden name.
    std::ofstream(WorkingNameOf(fil)) << "<?xml version=";

    auto oppgjoer = Oppgjoer();
    oppgjoer->EksporterOppgjoer(kZnrV2, mappe);
    oppgjoer->EksporterOppgjoer(kZnrV2, mappe);
    EXPECT_EQ(LesBytes(fil), Fasit("posteringsfil_v2.xml"));
    EXPECT_THAT(Filer(mappe), ElementsAre(kFilV2));
}

// The working name lies in the same folder as the final name, but it matches the shipped pattern
// neither as written nor with case folded, so a collector of QYDazirazuz*.xml never picks up a
// half-written file.
TEST(PosteringsfilNavn, TheWorkingNameIsOutsideTheShippedPattern) {
    const fs::path midlertidig = WorkingNameOf("/x/Dazirazuzsoppgjoer/" + std::string(kFilV2));
    EXPECT_EQ(midlertidig.parent_path(), "/x/Dazirazuzsoppgjoer");
    EXPECT_NE(fnmatch("QYDazirazuz*.xml", midlertidig.filename().c_str(), 0), 0);
    EXPECT_NE(fnmatch("QYDazirazuz*.xml", midlertidig.filename().c_str(), FNM_CASEFOLD), 0);
    EXPECT_EQ(fnmatch("QYDazirazuz*.xml", kFilV2, 0), 0);
}

// A reversal: the replaced lines with debit and credit swapped, its own ZNR in etrn,
// and a key after the replacement's ZNR, so that its file sorts right before the
// replacement's, also when the numbers have different lengths.
TEST(PosteringsfilReversering, SwapsTheSidesAndSortsBeforeItsReplacement) {
    // The reversal keeps the replaced ZNR 9 but puts the replacement's 10 in its key.
    // "…-10-R9.xml" sorts before "…-10.xml" because '-' comes before '.'. Keying by 9 would put it
    // after, since "-9" sorts above "-10".
    TPosteringsfil erstattet;
    erstattet.Znr = 9;
    erstattet.OppgjoerForDato = EncodeDate(2024, 3, 2);
    erstattet.ButikkGln = "7080000000001";
    erstattet.Linjer = {{.DebetKontoNr = 1920, .DebetBeloep = Currency::FromInt(5)},
                        {.KreditKontoNr = 3000, .KreditBeloep = Currency::FromInt(5)}};
    TPosteringsfil erstatter = erstattet;
    erstatter.Znr = 10;

    const TPosteringsfil reversering = Reversering(erstattet, 10);
    EXPECT_EQ(Posteringsfilnavn(reversering), "QYDazirazuz20240302-7080000000001-10-R9.xml");
    EXPECT_LT(Posteringsfilnavn(reversering), Posteringsfilnavn(erstatter));
    EXPECT_EQ(reversering.Znr, 9);
    ASSERT_EQ(reversering.Linjer.size(), 2u);
    // Each side moves whole: debit account 1920 with its amount becomes the credit, and the debit
    // account is left at 0.
    EXPECT_EQ(reversering.Linjer[0].KreditKontoNr, 1920);
    EXPECT_EQ(reversering.Linjer[0].KreditBeloep, Currency::FromInt(5));
    EXPECT_EQ(reversering.Linjer[0].DebetKontoNr, 0);
    EXPECT_EQ(reversering.Linjer[1].DebetKontoNr, 3000);
    EXPECT_EQ(reversering.Linjer[1].DebetBeloep, Currency::FromInt(5));
}

// In test mode the export folder is not even created, SisteFil stays empty, and the settlement
// gets no stamp.
TEST_F(Posteringsfil, TestModeWritesAndStampsNothing) {
    store.SetParameter("DAZIRAZUZTESTMODUS", "T", 4);
    auto oppgjoer = Oppgjoer();
    oppgjoer->EksporterOppgjoer(kZnrV2, mappe);
    EXPECT_FALSE(fs::exists(mappe));
    EXPECT_EQ(oppgjoer->SisteFil(), "");
    EXPECT_FALSE(Eksportert(kZnrV2));
}

// ZNR 20 is approved but deleted. It appears only under version 3, because version 2 would read
// and export it.
TEST_F(Posteringsfil, AMissingOrDeletedSettlementRaisesAndWritesAndStampsNothing) {
    // Version 3 reads only live settlements; version 2 any.
    store.AddDazirazuzsOppgjoer({.Znr = 20,
                                 .OppgjoerForDato = EncodeDate(2011, 2, 5),
                                 .Godkjent = EncodeDate(2011, 2, 6),
                                 .Slettet = EncodeDate(2011, 2, 7)});
    struct TCase {
        const char* Dazirazuzsnavn;
        int Znr;
        const char* Melding;
    } const cases[] = {
        {"Dazirazuzsoppgjoer_v2", 99,
         "Konteringsoppgjør ZNR 99 finnes ikke; ingen posteringsfil er skrevet"},
        {"Dazirazuzsoppgjoer_v3", 99,
         "Konteringsoppgjør ZNR 99 finnes ikke eller er slettet; ingen posteringsfil er skrevet"},
        {"Dazirazuzsoppgjoer_v3", 20,
         "Konteringsoppgjør ZNR 20 finnes ikke eller er slettet; ingen posteringsfil er skrevet"},
    };
    // Each case first exports ZNR 15 with success, so there is a previous file name to check
    // against. The folder is removed at the end so the next case starts with none.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Melding);
        store.SetParameter("DAZIRAZUZSNAVN", c.Dazirazuzsnavn);
        auto oppgjoer = Oppgjoer();
        oppgjoer->EksporterOppgjoer(kZnrV2, mappe);
        const std::string forrige = oppgjoer->SisteFil();
        try {
            oppgjoer->EksporterOppgjoer(c.Znr, mappe);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Melding);
        }
        // The previous file's name is not handed on as if it were this one's.
        EXPECT_EQ(oppgjoer->SisteFil(), forrige);
        // The one file is the earlier successful export; the failing call leaves no file and no
        // working copy.
        EXPECT_EQ(Filer(mappe).size(), 1u);
        fs::remove_all(mappe);
    }
    // Across all cases, only the settlements exported with success may carry a stamp.
    EXPECT_EQ(store
                  .Scalar("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER WHERE XMLGENERERT IS NOT NULL "
                          "AND ZNR <> :ZNR",
                          {{kZnrV2}})
                  .AsInteger(),
              0);
}

// Renaming a table makes the header query fail, and the message starts with the header that was
// being built, followed by the cause. The object is created before the rename, and the table is
// restored in every case so the next one sees it.
TEST_F(Posteringsfil, FailuresInTheHeadersCarryTheirTextAndStampNothing) {
    struct TCase {
        const char* Dazirazuzsnavn;
        const char* Tabell; // what is missing
        const char* Melding;
    } const cases[] = {
        {"Dazirazuzsoppgjoer_v2", "SYSTEMOPPSETT",
         "Feilet i opprettelse av transaksjonsheader for konteringsoppgjør: "},
        // Version 3 takes its trans values from SYSTEMOPPSETT alone.
        {"Dazirazuzsoppgjoer_v3", "DAZIRAZUZSOPPGJOERGENFELT",
         "Feilet i opprettelse av rapportheader for konteringsoppgjør: "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Tabell);
        store.SetParameter("DAZIRAZUZSNAVN", c.Dazirazuzsnavn);
        auto oppgjoer = Oppgjoer();
        store.Exec(std::string("ALTER TABLE ") + c.Tabell + " RENAME TO BORTE");
        try {
            oppgjoer->EksporterOppgjoer(kZnrV2, mappe);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_THAT(e.Message(), ::testing::StartsWith(c.Melding));
        }
        store.Exec(std::string("ALTER TABLE BORTE RENAME TO ") + c.Tabell);
        EXPECT_FALSE(fs::exists(mappe));
        EXPECT_FALSE(Eksportert(kZnrV2));
    }
}

// A non-empty folder at the working name makes the write fail. The error may be any
// std::exception, and it names the working path. The older file under the final name keeps its
// bytes.
TEST_F(Posteringsfil, AFailedWriteStampsNothingAndKeepsTheOlderFile) {
    fs::create_directories(mappe);
    const std::string fil = mappe + kFilV2;
    std::ofstream(fil) << "older";
    // The hidden name is taken by a folder that cannot be removed.
    fs::create_directories(WorkingNameOf(fil) + "/innhold");

    auto oppgjoer = Oppgjoer();
    try {
        oppgjoer->EksporterOppgjoer(kZnrV2, mappe);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr(WorkingNameOf(fil)));
    }
    EXPECT_EQ(LesBytes(fil), "older");
    EXPECT_EQ(oppgjoer->SisteFil(), "");
    EXPECT_FALSE(Eksportert(kZnrV2));
}

// The writer alone, from a plain TPosteringsfil.
class PosteringsfilSkriver : public ::testing::Test {
protected:
    // The accinf element of the one line written.
    std::string Linje(const TPosteringslinje& linje) {
        // A one-line file is written and the first accinf element is cut out, from "<accinf"
        // through its "/>".
        TPosteringsfil fil;
        fil.Linjer = {linje};
        const std::string navn = (fs::path(mappe.Path()) / "fil.xml").string();
        // Removing the earlier file means each case reads only what its own write produced.
        fs::remove(navn);
        SkrivPosteringsfil(fil, navn);
        const std::string tekst = LesBytes(navn);
        const size_t start = tekst.find("<accinf");
        return tekst.substr(start, tekst.find("/>", start) + 2 - start);
    }

    // mkdtemp fills in the XXXXXX in place and creates a unique folder, which the destructor
    // removes with all it holds.
    struct TMappe {
        TMappe() {
            std::string moenster = (fs::temp_directory_path() / "posteringsfilXXXXXX").string();
            sti = mkdtemp(moenster.data());
        }
        ~TMappe() { fs::remove_all(sti); }
        const std::string& Path() const { return sti; }
        std::string sti;
    } mappe;
};

// Worked cases: 12.345 becomes 12.35 and -12.345 becomes -12.35, since rounding works on the
// magnitude; 0.0049 and -0.004 both print as 0.00, with no minus sign.
TEST_F(PosteringsfilSkriver, WritesAmountsHalfUpOnTheMagnitudeAndOmitsWhatIsAbsent) {
    const TDateTime dag = EncodeDate(2024, 3, 1);
    struct TCase {
        const char* Navn;
        TPosteringslinje Linje;
        const char* Forventet;
    } const cases[] = {
        {"half an øre rounds away from zero on both signs",
         {.Dato = dag,
          .DebetKontoNr = 1920,
          .DebetBeloep = Kr("12.345"),
          .KreditKontoNr = 3000,
          .KreditBeloep = Kr("-12.345")},
         R"(<accinf lno="1" edt="2024-03-01 00:00:00" dacc="1920" damt="12.35" cacc="3000" camt="-12.35"/>)"},
        {"below half an øre: down, and no sign on zero",
         {.Dato = dag,
          .DebetKontoNr = 1920,
          .DebetBeloep = Kr("0.0049"),
          .KreditKontoNr = 3000,
          .KreditBeloep = Kr("-0.004")},
         R"(<accinf lno="1" edt="2024-03-01 00:00:00" dacc="1920" damt="0.00" cacc="3000" camt="0.00"/>)"},
        {"account 0 leaves out the side and its amount; a VAT rate with four decimals",
         {.Dato = dag + 0.5,
          .UtsalgsstedNr = 7,
          .AvdelingsNr = 0,
          .DebetBeloep = Kr("5"),
          .KreditKontoNr = 3000,
          .KreditBeloep = Kr("5"),
          .MvaProsent = Kr("11.115"),
          .FriTekst3 = "it's"},
         R"(<accinf lno="1" edt="2024-03-01 12:00:00" loc="7" dep="0" cacc="3000" camt="5.00" vatp="11.12" txt3="it&apos;s"/>)"},
        {"sales point 0 is 11; empty texts are written",
         {.Dato = dag,
          .UtsalgsstedNr = 0,
          .DebetKontoNr = 1920,
          .DebetBeloep = Kr("1"),
          .FriTekst1 = "",
          .FriTekst2 = ""},
         R"(<accinf lno="1" edt="2024-03-01 00:00:00" loc="11" dacc="1920" damt="1.00" txt="" refid=""/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Navn);
        EXPECT_EQ(Linje(c.Linje), c.Forventet);
    }
}

// A GLN holding path parts is refused before anything is created, not even the "ut" folder.
TEST_F(PosteringsfilSkriver, RefusesAGlnThatWouldLeadOutOfTheFolder) {
    TPosteringsfil fil;
    fil.Znr = 7;
    fil.OppgjoerForDato = EncodeDate(2024, 3, 1);
    fil.ButikkGln = "1/../../x";
    const std::string katalog = mappe.Path() + "/ut";
    try {
        LagrePosteringsfil(fil, katalog);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.Message(), HasSubstr("Posteringsfilen for ZNR 7 kan ikke skrives"));
    }
    EXPECT_TRUE(fs::is_empty(mappe.Path()));
}

// Texts from the store reach the file as UTF-8 that XML allows, or the file is refused
// naming the field.
TEST(PosteringsfilTekst, ConvertsWindows1252AndRefusesWhatXmlCannotCarry) {
    // Valid UTF-8 passes unchanged, other bytes are read as Windows-1252, and tab, CR and LF are
    // kept. Each refusal names the field given as the first argument.
    EXPECT_EQ(PosteringsfilTekst("f", "Brødrene & Co"), "Brødrene & Co");
    EXPECT_EQ(PosteringsfilTekst("f", "Kj\xF8pmann \xC6rlig \x80"), "Kjøpmann Ærlig €");
    EXPECT_EQ(PosteringsfilTekst("f", "linje\tto\r\n"), "linje\tto\r\n");
    const struct {
        const char* tekst;
        const char* feil;
    } refusert[] = {
        {"Firma\x01"
         "AS",
         "Feltet addons 7008 har tegnet U+0001, som XML ikke tillater"},
        {"Firma\x81", "Feltet addons 7008 har tegnet 0x81, som verken er UTF-8 eller Windows-1252"},
        {"\xEF\xBF\xBE", "Feltet addons 7008 har tegnet U+FFFE, som XML ikke tillater"},
    };
    for (const auto& r : refusert) {
        try {
            PosteringsfilTekst("addons 7008", r.tekst);
            ADD_FAILURE() << "no exception for " << r.tekst;
        } catch (const Exception& e) {
            EXPECT_THAT(e.Message(), HasSubstr(r.feil));
        }
    }
}

// An empty GLN and a GLN of 0 are both refused, with the same message.
TEST_F(PosteringsfilSkriver, RefusesAStoreWithoutGlnAndATextXmlCannotCarry) {
    TPosteringsfil fil;
    fil.Znr = 7;
    fil.OppgjoerForDato = EncodeDate(2024, 3, 1);
    // No GLN, and a GLN of 0, which is one never set.
    for (const char* gln : {"", "0"}) {
        fil.ButikkGln = gln;
        try {
            LagrePosteringsfil(fil, mappe.Path());
            ADD_FAILURE() << "no exception for GLN '" << gln << "'";
        } catch (const Exception& e) {
            EXPECT_THAT(e.Message(), HasSubstr("butikken har ingen GLN"));
        }
    }
    fil.ButikkGln = "7080000000001";
    // Again split so the \x02 escape does not take the A. The message names the store's own table
    // and column for field 7008.
    fil.Felter.push_back({7008,
                          "Kiosk\x02"
                          "AS",
                          std::nullopt});
    try {
        LagrePosteringsfil(fil, mappe.Path());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The store's own table and column, so that the staff know what to mend.
        EXPECT_THAT(e.Message(), HasSubstr("addons 7008 (SYSTEMOPPSETT.JURIDISKNAVN)"));
    }
    // The fields are cleared first, so only the bad line text can cause this refusal; the line is
    // numbered from 1 in the message.
    fil.Felter.clear();
    fil.Linjer.push_back({});
    fil.Linjer.back().FriTekst2 = "ref\x1F";
    try {
        LagrePosteringsfil(fil, mappe.Path());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_THAT(e.Message(),
                    HasSubstr("accinf refid (DAZIRAZUZSOPPGJOERLINJE.FRITEKST2, linje 1)"));
    }
    EXPECT_TRUE(fs::is_empty(mappe.Path())) << "neither the file nor its working copy stays";
}

// Column names map to field codes regardless of case, and a column with no code gives nullopt.
// Only sales point 0 gets a location code other than its own number. A name ending in _v2, and the
// bare name, both give version 2.
TEST(PosteringsfilFelt, CodesByColumnNameWithoutRegardToCase) {
    EXPECT_EQ(Feltkode("VIRKSOMHETSID"), 7001);
    EXPECT_EQ(Feltkode("reskontronr"), 7002);
    EXPECT_EQ(Feltkode("Gln"), 7003);
    EXPECT_EQ(Feltkode("JURIDISKNAVN"), 7008);
    EXPECT_EQ(Feltkode("UTSALGSSTEDNR"), std::nullopt);
    EXPECT_EQ(Lokasjonskode(0), "11");
    EXPECT_EQ(Lokasjonskode(12), "12");
    EXPECT_EQ(PosteringsfilVersjon("Dazirazuzsoppgjoer_v3"), TPosteringsfilVersjon::Versjon3);
    EXPECT_EQ(PosteringsfilVersjon("Dazirazuzsoppgjoer_v2"), TPosteringsfilVersjon::Versjon2);
    EXPECT_EQ(PosteringsfilVersjon("Dazirazuzsoppgjoer"), TPosteringsfilVersjon::Versjon2);
}

} // namespace
} // namespace sirko
