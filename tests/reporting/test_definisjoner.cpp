// The report definition store on an embedded store: import of delivered definition
// files (binary and XML datapackets), validation before replacement, archiving into
// BACKUP/ and what happens when the archive cannot be made; finding reports by name,
// the posting-report mode and the editor's number rules.
#include "engine/FinansRapportDefinisjonerdm.h"

#include "support/StoreBuilder.h"

#include "core/Exceptions.h"
#include "services/Loggdm.h"
#include "services/ZRBZIP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace sirko {
namespace {

namespace fs = std::filesystem;
using testing::TStoreBuilder;

// A delivered definition file with the given fields and rows.
void LagFil(const std::string& sti, const std::vector<TFieldDef>& felter,
            const std::vector<std::vector<Variant>>& rader,
            TDataPacketFormat format = TDataPacketFormat::dfBinary) {
    // The file is built in memory from the field list and then saved. It is binary unless XML is
    // asked for, so tests can deliver either datapacket format.
    TClientDataSet ds;
    for (const auto& f : felter)
        ds.AddFieldDef(f.Name, f.DataType, f.Size);
    ds.CreateDataSet();
    for (auto r : rader) {
        // Rows shorter than the field list are padded with null Variants, and longer rows are cut.
        // A row `{1000, 1, "A", "FLOAT"}` therefore leaves FELTNAVN and every later field NULL.
        r.resize(felter.size()); // fields after the given values are NULL
        ds.AppendRecord(r);
    }
    ds.SaveToFile(sti, format);
}

const std::vector<TFieldDef> kRapportFelter = {
    {"RAPPORTNAVN", TFieldType::ftString, 50}, {"BESKRIVELSE", TFieldType::ftString, 50},
    {"PERIODE", TFieldType::ftInteger},        {"FLGKANOVERSTYREPERIODE", TFieldType::ftString, 1},
    {"DATAFETCH", TFieldType::ftMemo},         {"RAPPORT", TFieldType::ftBlob}};

// Rows are positional, so this field order is the order test rows are written in. Without FELTNAVN
// the layout is one the import refuses as too old. `medTerskel` inserts the four threshold fields
// after FELTNAVN.
std::vector<TFieldDef> KolonneFelter(bool medTerskel, bool medFeltnavn = true) {
    std::vector<TFieldDef> f = {{"OPPSETTNR", TFieldType::ftInteger},
                                {"DEFNR", TFieldType::ftInteger},
                                {"TEKST", TFieldType::ftString, 50},
                                {"DATATYPE", TFieldType::ftString, 20}};
    if (medFeltnavn) f.push_back({"FELTNAVN", TFieldType::ftString, 50});
    if (medTerskel) {
        f.push_back({"TERSKELVERDI", TFieldType::ftString, 20});
        f.push_back({"TERSKELMINDRESTORRE", TFieldType::ftString, 1});
        f.push_back({"FLGTERSKELERPROSENT", TFieldType::ftString, 1});
        f.push_back({"PROSENTAVFELT", TFieldType::ftString, 50});
    }
    for (const char* navn : {"FUNKTEKST", "TITTEL1", "TITTEL2"})
        f.push_back({navn, TFieldType::ftString, 50});
    f.push_back({"ANTALLTEGN", TFieldType::ftInteger});
    f.push_back({"ANTALLDESIMALER", TFieldType::ftInteger});
    return f;
}

const std::vector<TFieldDef> kSqlFelter = {
    {"SQLNR", TFieldType::ftInteger},   {"DATABASENAVN", TFieldType::ftString, 50},
    {"SQLTEKST", TFieldType::ftMemo},   {"NAVN", TFieldType::ftString, 50},
    {"LINKSQL", TFieldType::ftInteger}, {"LINKFELT", TFieldType::ftString, 50}};

struct DefinisjonerTest : ::testing::Test {
    // Plain concatenation, so it relies on ProgramFolder ending in a separator, as "BACKUP/" below
    // does too.
    std::string Sti(const char* navn) const { return store.ProgramFolder() + navn; }
    // Sorted file names in BACKUP, or an empty list when the folder does not exist.
    std::vector<std::string> Backup() const {
        std::vector<std::string> navn;
        const fs::path mappe = store.ProgramFolder() + "BACKUP";
        if (fs::exists(mappe))
            for (const auto& e : fs::directory_iterator(mappe))
                navn.push_back(e.path().filename().string());
        std::sort(navn.begin(), navn.end());
        return navn;
    }
    // Each row becomes its fields joined by "|", with a trailing "|" and a newline, and NULL
    // written as "NULL". A row of 5 and NULL gives "5|NULL|\n".
    std::string Rader(const std::string& sql) {
        std::string ut;
        auto ds = store.Query(sql);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            for (int i = 0; i < ds->FieldCount(); ++i)
                ut += (ds->Fields(i).IsNull() ? "NULL" : ds->Fields(i).AsString()) + "|";
            ut += "\n";
        }
        return ut;
    }
    TStoreBuilder store;
};

TEST_F(DefinisjonerTest, ImportsArchivesAndRemovesEachDeliveryOnce) {
    store.AddRapport({.RapportNavn = "Dazirazuzsrapport_v2", .DataFetch = "gammel"});
    // The report file is delivered as XML while the other two are binary, so both formats are
    // imported in one delivery.
    LagFil(Sti(kFilFinansRapport), kRapportFelter,
           {{"Dazirazuzsrapport_v2", "Posteringer", Variant(), "T", "[P:1000]SQL(1000)",
             TBytes{std::string("mal\0bytes", 9)}},
            {"Kasserere", "", 3, "F", "[K:5]SQL(5)", Variant()}},
           TDataPacketFormat::dfXML);
    LagFil(Sti(kFilFinansRapportKolonne), KolonneFelter(false),
           {{1000, 1, "A", "CURRENCY", "KREDITBELOEP"},
            {5, 1, "B", "STRING", "NAVN"},
            {1000, 2, "C", "INTEGER", "ANTALLRADER"}});
    LagFil(Sti(kFilFinansRapportSQL), kSqlFelter,
           {{1000, "Sirko", "SELECT 1", "Post", Variant(), Variant()},
            {5, "Sirko", "SELECT 2", "K", 3, "KASSERERNR"}});

    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, store.ProgramFolder());
    // The lookup ignores case. The lists are loaded when the object is built and stay stale after
    // an import until OppdaterLister.
    EXPECT_EQ(defs.FinnRapport("dazirazuzsrapport_v2")->DataFetch, "gammel")
        << "the lists are not reloaded by an import";
    defs.ImporterDefinisjoner();
    defs.OppdaterLister();

    // A delivered NULL PERIODE is stored as 1 and RAPPORTTYPE as 0. A NULL blob stays NULL, and
    // the 9-byte blob keeps its length.
    EXPECT_EQ(Rader("SELECT RAPPORTNAVN, PERIODE, FLGKANOVERSTYREPERIODE, DATAFETCH, "
                    "RAPPORTTYPE, LENGTH(RAPPORT) FROM FINANSRAPPORT ORDER BY RAPPORTNAVN"),
              "Dazirazuzsrapport_v2|1|T|[P:1000]SQL(1000)|0|9|\n"
              "Kasserere|3|F|[K:5]SQL(5)|0|NULL|\n");
    // The delivery had no threshold fields. FLGTERSKELERPROSENT gets "F" and the other threshold
    // fields stay NULL.
    EXPECT_EQ(Rader("SELECT OPPSETTNR, DEFNR, FELTNAVN, TERSKELVERDI, FLGTERSKELERPROSENT, "
                    "PROSENTAVFELT FROM FINANSRAPPORTKOLONNE ORDER BY OPPSETTNR, DEFNR"),
              "5|1|NAVN|NULL|F|NULL|\n1000|1|KREDITBELOEP|NULL|F|NULL|\n"
              "1000|2|ANTALLRADER|NULL|F|NULL|\n");
    EXPECT_EQ(Rader("SELECT SQLNR, LINKSQL, LINKFELT FROM FINANSRAPPORTSQL ORDER BY SQLNR"),
              "5|3|KASSERERNR|\n1000|NULL|NULL|\n");

    // Found regardless of case. Its fetch names setup 1000, giving one section with the two
    // columns of that setup.
    TRapport& post = defs.HentRapport("DAZIRAZUZSRAPPORT_V2");
    ASSERT_EQ(post.Seksjoner.size(), 1u);
    EXPECT_EQ(post.Seksjoner[0]->Kolonner.size(), 2u);
    ASSERT_NE(post.RapportMal(), nullptr);
    EXPECT_EQ(*post.RapportMal(), std::string("mal\0bytes", 9));
    EXPECT_EQ(defs.FinnRapport("finnes ikke"), nullptr);
    // FAIL runs only if HentRapport returns. A missing name must throw with the name in the
    // message.
    try {
        defs.HentRapport("Dazirazuzsoppgjoer_v2");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Fant ikke rapportdefinisjonen Dazirazuzsoppgjoer_v2");
    }

    // Each imported file is removed from the program folder once archived.
    for (const char* navn : {kFilFinansRapport, kFilFinansRapportKolonne, kFilFinansRapportSQL})
        EXPECT_FALSE(fs::exists(Sti(navn))) << navn;
    const auto backup = Backup();
    ASSERT_EQ(backup.size(), 3u);
    // Each archive holds one entry, named as the archive without its ".ZIP".
    for (const auto& arkiv : backup) {
        const auto innhold = TZRBZip::Innhold(store.ProgramFolder() + "BACKUP/" + arkiv);
        ASSERT_EQ(innhold.size(), 1u);
        EXPECT_EQ(innhold[0] + ".ZIP", arkiv);
    }

    // With no files delivered, a second import neither archives nor changes any table.
    defs.ImporterDefinisjoner(); // nothing delivered: nothing changes
    EXPECT_EQ(Backup().size(), 3u);
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM FINANSRAPPORTKOLONNE").AsInteger(), 3);
}

// The layout lacks FELTNAVN. Called directly, the column import throws, leaves the table untouched
// and keeps the file for a later run.
TEST_F(DefinisjonerTest, RefusedColumnFileChangesNothingAndStays) {
    store.AddKolonne({.OppsettNr = 1000, .DefNr = 1, .FeltNavn = "BEHOLDT"});
    LagFil(Sti(kFilFinansRapportKolonne), KolonneFelter(false, false), {{1000, 1, "A", "FLOAT"}});
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, store.ProgramFolder());
    try {
        defs.ImporterKolonner();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Feilet ved import av FinansRapportKolonne.CDS, felt FELTNAVN. "
                               "Filen er av for gammel versjon.");
    }
    EXPECT_EQ(Rader("SELECT FELTNAVN FROM FINANSRAPPORTKOLONNE"), "BEHOLDT|\n");
    EXPECT_TRUE(fs::exists(Sti(kFilFinansRapportKolonne)));
}

// The rows go in together, so the key error on the second row also undoes the first.
TEST_F(DefinisjonerTest, FailedWriteRollsTheWholeFileBack) {
    store.AddKolonne({.OppsettNr = 7, .DefNr = 1, .FeltNavn = "BEHOLDT"});
    // The file repeats column 7/1: the second insert breaks the table's key.
    LagFil(Sti(kFilFinansRapportKolonne), KolonneFelter(false),
           {{7, 1, "A", "FLOAT", "NY1"}, {7, 1, "B", "FLOAT", "NY2"}});
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, store.ProgramFolder());
    EXPECT_ANY_THROW(defs.ImporterKolonner());
    EXPECT_EQ(Rader("SELECT FELTNAVN FROM FINANSRAPPORTKOLONNE"), "BEHOLDT|\n");
    EXPECT_TRUE(fs::exists(Sti(kFilFinansRapportKolonne)));
}

// The import replaces the table, so 7/9, which is absent from the file, disappears. An empty
// TERSKELVERDI is stored as NULL, but an empty PROSENTAVFELT is stored as empty text. A row with
// NULL thresholds keeps FLGTERSKELERPROSENT NULL rather than "F".
TEST_F(DefinisjonerTest, ThresholdsAndUngroupedSetups) {
    store.AddKolonne({.OppsettNr = 7, .DefNr = 9, .FeltNavn = "BORTE"});
    LagFil(Sti(kFilFinansRapportKolonne), KolonneFelter(true),
           {{7, 1, "A", "FLOAT", "X", "12,5", ">", "T", "OMS"},
            {8, 1, "B", "FLOAT", "Y", "", "<", "F", ""},
            {7, 2, "C", "FLOAT", "Z", Variant(), Variant(), Variant(), Variant()}});
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, store.ProgramFolder());
    defs.ImporterKolonner();
    EXPECT_EQ(Rader("SELECT OPPSETTNR, DEFNR, FELTNAVN, TERSKELVERDI, TERSKELMINDRESTORRE, "
                    "FLGTERSKELERPROSENT, PROSENTAVFELT FROM FINANSRAPPORTKOLONNE ORDER BY "
                    "OPPSETTNR, DEFNR"),
              "7|1|X|12,5|>|T|OMS|\n7|2|Z|NULL|NULL|NULL|NULL|\n8|1|Y|NULL|<|F||\n");
}

TEST_F(DefinisjonerTest, FailedBackupKeepsTheDeliveredFile) {
    // A plain file named BACKUP stops the archive folder from being made.
    std::ofstream(store.ProgramFolder() + "BACKUP") << "a file where the folder belongs";
    LagFil(Sti(kFilFinansRapportSQL), kSqlFelter, {{1000, "Sirko", "SELECT 1", "", Variant(), ""}});
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, store.ProgramFolder());
    // The import still succeeds, and only the archiving fails.
    defs.ImporterSQL();
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM FINANSRAPPORTSQL").AsInteger(), 1);
    EXPECT_TRUE(fs::exists(Sti(kFilFinansRapportSQL))) << "kept for the next run";
    // Importing the kept file again replaces the rows rather than adding to them, so the count
    // stays 1.
    defs.ImporterSQL(); // imported again: the same result
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM FINANSRAPPORTSQL").AsInteger(), 1);
}

// A delivery with any damaged file is refused whole: nothing in the database changes, the
// files move out of the next import's way, and the log names the file and the field.
TEST_F(DefinisjonerTest, ADamagedDeliveryIsRefusedWholeAndMovedAside) {
    // Each case also delivers a valid report file, to show that a bad column file takes the good
    // file down with it.
    const auto godRapportfil = [&] {
        LagFil(Sti(kFilFinansRapport), kRapportFelter,
               {{"Kasserere", "ny", 3, "F", "[K:5]SQL(5)", Variant()}});
    };
    const auto godKolonnefil = [&] {
        LagFil(Sti(kFilFinansRapportKolonne), KolonneFelter(false), {{5, 1, "B", "STRING", "NY"}});
    };
    // Each case names its damage, writes the files, and gives a text that the logged message must
    // contain.
    const struct {
        const char* navn;
        std::function<void()> lag;
        const char* feil;
    } tilfeller[] = {
        {"truncated",
         [&] {
             godKolonnefil();
             // Half the bytes of a valid file, so the datapacket ends mid-way.
             fs::resize_file(Sti(kFilFinansRapportKolonne),
                             fs::file_size(Sti(kFilFinansRapportKolonne)) / 2);
         },
         "FINANSRAPPORTKOLONNE.CDS"},
        {"garbage", [&] { std::ofstream(Sti(kFilFinansRapportKolonne)) << "ikke en datapakke"; },
         "FINANSRAPPORTKOLONNE.CDS"},
        {"empty", [&] { std::ofstream{Sti(kFilFinansRapportKolonne)}; },
         "FINANSRAPPORTKOLONNE.CDS"},
        {"unknown column type",
         [&] {
             LagFil(Sti(kFilFinansRapportKolonne), KolonneFelter(false),
                    {{5, 1, "B", "STRING", "NY"}, {5, 2, "C", "DOUBLE", "NY2"}});
         },
         "FINANSRAPPORTKOLONNE.CDS, post 2, felt DATATYPE: 'DOUBLE' er ingen kjent kolonnetype"},
        {"wrong field type",
         [&] {
             auto felter = KolonneFelter(false);
             felter[1] = {"DEFNR", TFieldType::ftString, 10};
             LagFil(Sti(kFilFinansRapportKolonne), felter, {{5, "en", "B", "STRING", "NY"}});
         },
         "FINANSRAPPORTKOLONNE.CDS, post 1, felt DEFNR"},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.navn);
        // Tables, log and rejected folder are reset so each case starts from the same store.
        store.Exec("DELETE FROM FINANSRAPPORT");
        store.Exec("DELETE FROM FINANSRAPPORTKOLONNE");
        store.Exec("DELETE FROM LOGG");
        fs::remove_all(store.ProgramFolder() + kAvvistMappe);
        store.AddRapport({.RapportNavn = "Kasserere", .DataFetch = "[K:5]SQL(5)"});
        store.AddKolonne({.OppsettNr = 5, .DefNr = 1, .FeltNavn = "BEHOLDT"});
        godRapportfil();
        t.lag();

        TLogg logg;
        logg.SetLayer(CreateDataAccessLayer("Sirko"));
        // Given a log, ImporterDefinisjoner reports the refusal there instead of throwing, as the
        // EXPECT_NO_THROW below requires.
        TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, store.ProgramFolder(), &logg);
        EXPECT_NO_THROW(defs.ImporterDefinisjoner());

        EXPECT_EQ(Rader("SELECT DATAFETCH FROM FINANSRAPPORT"), "[K:5]SQL(5)|\n");
        EXPECT_EQ(Rader("SELECT FELTNAVN FROM FINANSRAPPORTKOLONNE"), "BEHOLDT|\n");
        EXPECT_FALSE(fs::exists(Sti(kFilFinansRapport)));
        EXPECT_FALSE(fs::exists(Sti(kFilFinansRapportKolonne)));
        std::vector<std::string> avvist;
        for (const auto& e : fs::directory_iterator(store.ProgramFolder() + kAvvistMappe))
            avvist.push_back(e.path().filename().string().substr(0, 13));
        std::sort(avvist.begin(), avvist.end());
        EXPECT_EQ(avvist, (std::vector<std::string>{"FINANSRAPPORT", "FINANSRAPPORT"}));
        const std::string melding =
            store.Scalar("SELECT LOGGMELDING FROM LOGG WHERE LOGGTYPE = 3").AsString();
        EXPECT_NE(melding.find("Levering av rapportdefinisjoner avvist"), std::string::npos)
            << melding;
        EXPECT_NE(melding.find(t.feil), std::string::npos) << melding;

        // With both files moved aside, a second run finds no delivery and changes nothing.
        defs.ImporterDefinisjoner(); // the next run finds nothing in its way
        EXPECT_EQ(Rader("SELECT FELTNAVN FROM FINANSRAPPORTKOLONNE"), "BEHOLDT|\n");
    }
}

// A run stopped after a delivered file was renamed for its archive: the next import
// archives and removes the stamped file and clears the zip tool's temporary.
TEST_F(DefinisjonerTest, AnArchiveAStoppedRunLeftHalfDoneIsFinished) {
    // A stamped name is the delivered name followed by 14 digits, the form an archive step leaves
    // behind.
    const std::string stemplet = Sti(kFilFinansRapportSQL) + std::string("20240301120000");
    LagFil(stemplet, kSqlFelter, {{1000, "Sirko", "SELECT 1", "", Variant(), ""}});
    fs::create_directories(store.ProgramFolder() + "BACKUP");
    // An empty leftover that shares the archive's name plus a suffix, as an interrupted zip step
    // could leave.
    std::ofstream(store.ProgramFolder() + "BACKUP/FINANSRAPPORTSQL.CDS20240301120000.ZIP.a1B2c3");
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, store.ProgramFolder());
    defs.ImporterDefinisjoner();
    EXPECT_FALSE(fs::exists(stemplet));
    EXPECT_EQ(Backup(), std::vector<std::string>{"FINANSRAPPORTSQL.CDS20240301120000.ZIP"});
    EXPECT_EQ(TZRBZip::Innhold(store.ProgramFolder() + "BACKUP/" + Backup()[0]),
              std::vector<std::string>{"FINANSRAPPORTSQL.CDS20240301120000"});
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM FINANSRAPPORTSQL").AsInteger(), 0)
        << "the stamped file was imported before; it is archived, not imported again";
}

// The stamped file of a failed backup goes back to its delivered name; where that name
// is taken, the log says where the file lies instead of claiming it was kept.
TEST_F(DefinisjonerTest, AFailedBackupSaysWhatBecameOfTheFile) {
    // GiNavnTilbake renames the stamped file back and returns text for the log describing what
    // became of it.
    const std::string sti = Sti(kFilFinansRapportSQL);
    const std::string stemplet = sti + "20240131235959";
    std::ofstream(stemplet) << "levert";
    EXPECT_EQ(TdmFinansRapportDefinisjoner::GiNavnTilbake(stemplet, sti), "filen beholdes");
    EXPECT_TRUE(fs::exists(sti));

    fs::remove(sti);
    // A directory holding the delivered name makes the rename back fail. The message then carries
    // the system's error text and the stamped path.
    fs::create_directories(sti + "/opptatt");
    std::ofstream(stemplet) << "levert";
    const std::string tekst = TdmFinansRapportDefinisjoner::GiNavnTilbake(stemplet, sti);
    EXPECT_EQ(tekst, "filen fikk ikke navnet tilbake (" +
                         std::make_error_code(std::errc::is_a_directory).message() +
                         ") og ligger igjen som " + stemplet +
                         "; neste kjøring arkiverer den uten å lese den inn på nytt");
    EXPECT_TRUE(fs::exists(stemplet));
}

TEST_F(DefinisjonerTest, PostingModeAndEditorRules) {
    store.AddRapport(
        {.RapportNavn = "DAZIRAZUZSoppgjoer_v2", .DataFetch = "[P:1000]SQL(1000),SQL(1001)"});
    store.AddRapport({.RapportNavn = "Kasserere", .DataFetch = "[K:5]SQL(5);10"});
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, store.ProgramFolder());
    EXPECT_EQ(defs.Rapporter().Count(), 2);
    // In mode 2 only the report with the [P:...] fetch remains. Its SQL and setup numbers must be
    // 1000 or more.
    defs.SettModus(2);
    ASSERT_EQ(defs.Rapporter().Count(), 1);
    EXPECT_EQ(defs.Rapporter().Items(0).Navn, "DAZIRAZUZSoppgjoer_v2");
    // With no SQL rows yet, the lowest number allowed in this mode is suggested.
    EXPECT_EQ(defs.ForeslaaSqlNr(), 1000);
    EXPECT_EQ(defs.SjekkSqlPost(999), "Dazirazuzsoppgjør kan bare ha sqlnr større eller lik 1000");
    EXPECT_EQ(defs.SjekkKolonnePost(5),
              "Dazirazuzsoppgjør kan bare ha oppsettnr større eller lik 1000");
    EXPECT_EQ(defs.SjekkSqlPost(1000), "");
    // The name matches regardless of case. The setup numbers come from [P:1000], and the SQL
    // numbers from each SQL(...) in the fetch.
    const auto filter = defs.FiltrerPaaRapport("dazirazuzsoppgjoer_v2");
    EXPECT_EQ(filter.OppsettNr, std::vector<int>{1000});
    EXPECT_EQ(filter.SqlNr, (std::vector<int>{1000, 1001}));

    // Mode 1 keeps the other report. Its SQL numbers must be below 1000, and setup 5 is refused.
    defs.SettModus(1);
    ASSERT_EQ(defs.Rapporter().Count(), 1);
    EXPECT_EQ(defs.Rapporter().Items(0).Navn, "Kasserere");
    store.AddSQL({.SqlNr = 999});
    EXPECT_EQ(defs.ForeslaaSqlNr(), 1000) << "999 counts as a report number";
    EXPECT_EQ(defs.SjekkKolonnePost(5), "Rapporter kan ikke ha oppsettnr 5");
    EXPECT_EQ(defs.SjekkSqlPost(1000), "Rapporter kan bare ha sqlnr mindre enn 1000");
    // An unknown report yields an empty filter.
    EXPECT_TRUE(defs.FiltrerPaaRapport("ingen").OppsettNr.empty());
}

} // namespace
} // namespace sirko
