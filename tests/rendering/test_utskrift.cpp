// The devices end to end: a three-section report with 200 rows per section written
// as PDF and read back with the poppler tools (text, page count, fonts), and the RTF
// and Excel files of the same report. What is checked is what an accountant reads:
// titles, Norwegian letters, amounts with two decimals, day headings, totals, page
// numbers and the print time.
#include "RapportData.h"
#include "TestHjelp.h"

#include "core/Exceptions.h"
#include "rendering/FilEnheter.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <zip.h>

namespace sirko::testing {
namespace {

// One member of a zip file (an .xlsx) as text; empty when missing.
std::string ZipDel(const std::string& fil, const char* navn) {
    // zip_open puts its error code here, but it is never read: any failure to open gives an empty
    // string, the same as a missing member.
    int feil = 0;
    zip_t* z = zip_open(fil.c_str(), ZIP_RDONLY, &feil);
    if (z == nullptr) return {};
    std::string innhold;
    zip_stat_t st;
    if (zip_stat(z, navn, 0, &st) == 0)
        if (zip_file_t* f = zip_fopen(z, navn, 0)) {
            // The buffer is sized from the member's stated size first, then cut to what zip_fread
            // actually read; the clamp at 0 covers its negative return on error, so a failed read
            // gives an empty string.
            innhold.resize(st.size);
            innhold.resize(static_cast<size_t>(
                std::max<zip_int64_t>(0, zip_fread(f, innhold.data(), st.size))));
            zip_fclose(f);
        }
    // Reached on every path after a successful open, including a missing member; with ZIP_RDONLY
    // nothing is written back to the file.
    zip_close(z);
    return innhold;
}

// Each test gets its own TTempMappe, so the files a test writes never meet those of another test.
class Utskrift : public ::testing::Test {
protected:
    // The clock is fixed so the footer reads "Utskrevet 06.03.2024 07:45" on every run. TearDown
    // hands back the clock with nullopt, so later tests see it unfixed.
    void SetUp() override { SetProgramClock(EncodeDateTime(2024, 3, 6, 7, 45)); }
    void TearDown() override { SetProgramClock(std::nullopt); }

    // Print turns off the dialog and allows printing to a file. The name returned is
    // OutputFileName as the report holds it after Print, which can differ from the name given:
    // ExcelFile turns rapport.xls into rapport.xlsx.
    std::string SkrivUt(TDemoRapport& d, const std::string& enhet, const std::string& navn) {
        d.Rapport->DeviceType = enhet;
        d.Rapport->OutputFileName = mappe.Fil(navn);
        d.Rapport->ShowPrintDialog = false;
        d.Rapport->AllowPrintToFile = true;
        d.Rapport->Print();
        return d.Rapport->OutputFileName;
    }

    TTempMappe mappe;
    // With SIRKO_BEHOLD set, the written file is copied into that folder for reading by hand; the
    // copy's result is ignored.
    static void Behold(const std::string& fil) {
        if (const char* d = std::getenv("SIRKO_BEHOLD"))
            std::system(("cp '" + fil + "' " + d).c_str());
    }
};

TEST_F(Utskrift, PdfOfThreeSectionsReadsBackWithTitlesAmountsAndPageNumbers) {
    // 200 rows in each of the three sections. The 70 rows added below all fall on 2 March, which
    // makes that day longer than a page, so its heading must repeat with "(forts.)".
    auto d = LagDemoRapport(200);
    // Saturday is longer than a page (a shorter day is kept whole): it runs on under
    // its heading.
    for (int i = 0; i < 70; ++i)
        d->Seksjoner[0]->AppendRecord(
            {Variant::FromDateTime(EncodeDate(2024, 3, 2)), 60, "Lørdagsvakt", 10.0, 2.0, 1.0});
    const std::string pdf = SkrivUt(*d, "PDFFile", "rapport.pdf");
    Behold(pdf);

    TKjoering info = Kjoer("pdfinfo '" + pdf + "'");
    ASSERT_EQ(info.Kode, 0) << info.Utdata;
    // The page count is read from pdfinfo's "Pages:" line. It is used below to check that the last
    // footer reads "Side N av N" and that " av N" occurs exactly once per page.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.Utdata, m, std::regex("Pages:\\s+(\\d+)")));
    const int sider = std::stoi(m[1]);
    EXPECT_GE(sider, 10); // 600 rows and day headings at ~55 rows a page
    EXPECT_TRUE(std::regex_search(info.Utdata, std::regex("Title:\\s+Månedsoppgjør")));

    TKjoering tekst = Kjoer("pdftotext -layout '" + pdf + "' -");
    ASSERT_EQ(tekst.Kode, 0);
    const std::string& t = tekst.Utdata;
    for (const char* forventet : {"Månedsoppgjør",
                                  "Sirko Dagligvare AS",
                                  "Sirko Økern",
                                  "Butikknr. 1234",
                                  "Periode: 01.03.2024 - 05.03.2024",
                                  "Salg per avdeling",
                                  "Kontering",
                                  "Betalingsmidler",
                                  "Omsetning",
                                  "Kjøtt og pålegg",
                                  "Blomster på åker",
                                  "Salgsinntekt høy sats",
                                  "Fredag 01.03.2024",
                                  "Tirsdag 05.03.2024",
                                  "1 234,50",
                                  "1 244,75",
                                  "Side 1 av ",
                                  "Utskrevet 06.03.2024 07:45",
                                  "Salg per avdeling (forts.)",
                                  "Lørdag 02.03.2024 (forts.)"})
        EXPECT_NE(t.find(forventet), std::string::npos) << forventet;
    EXPECT_NE(t.find("Side " + std::to_string(sider) + " av " + std::to_string(sider)),
              std::string::npos);
    EXPECT_EQ(Forekomster(t, " av " + std::to_string(sider)), sider) << "one footer per page";
    // Integers stay integers; amounts always carry two decimals.
    EXPECT_EQ(t.find("1 234,5 "), std::string::npos);
    // Section 2's debit total: sum of (i + 0.25) for i < 200 = 19 950.00.
    EXPECT_NE(t.find("19 950,00"), std::string::npos);
    // Section 3's amounts are negative: -5.5 * 199 = -1 094,50; the zero row shows no sign.
    EXPECT_NE(t.find("-1 094,50"), std::string::npos);
    EXPECT_EQ(t.find("-0,00"), std::string::npos);

    TKjoering fonter = Kjoer("pdffonts '" + pdf + "'");
    ASSERT_EQ(fonter.Kode, 0);
    EXPECT_NE(fonter.Utdata.find("DejaVuSans"), std::string::npos) << fonter.Utdata;
    // Every font line ends "emb sub uni": all embedded, none missing.
    std::regex linje(R"(\n\S*DejaVu\S*\s.*\s(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+)");
    int antall = 0;
    for (auto it = std::sregex_iterator(fonter.Utdata.begin(), fonter.Utdata.end(), linje);
         it != std::sregex_iterator(); ++it, ++antall)
        EXPECT_EQ((*it)[1], "yes") << it->str();
    // antall counts the matched rows, so fewer than two DejaVu rows fails here even when every
    // match says yes.
    EXPECT_GE(antall, 2); // regular and bold
}

TEST_F(Utskrift, LoopSectionGroupsRowsUnderTheDayListLinkedOrNot) {
    // The day list is tried unlinked and linked, and the output must be the same. Distinct file
    // names keep both PDFs in the folder.
    for (bool lenket : {false, true}) {
        auto d = LagDemoRapport(10, 5, lenket);
        const std::string pdf = SkrivUt(*d, "PDFFile", lenket ? "lenket.pdf" : "flat.pdf");
        const std::string t = Kjoer("pdftotext -layout '" + pdf + "' -").Utdata;
        // Rows 0 and 5 fall on 1 March: 1234,50 and 1285,75; their day total follows.
        size_t dag1 = t.find("Fredag 01.03.2024");
        size_t dag2 = t.find("Lørdag 02.03.2024");
        ASSERT_NE(dag1, std::string::npos) << "lenket=" << lenket;
        ASSERT_NE(dag2, std::string::npos);
        // 1 234,50 + 1 285,75 = 2 520,25, the total of 1 March.
        size_t rad0 = t.find("1 234,50"), rad5 = t.find("1 285,75"), sum = t.find("2 520,25");
        // A text not found gives npos, the largest size_t, so any missing row or total also breaks
        // this ordering.
        EXPECT_TRUE(dag1 < rad0 && rad0 < rad5 && rad5 < sum && sum < dag2) << t;
        // No day list row without data gets a heading: "Sum perioden" has no rows here.
        EXPECT_EQ(t.find("Sum perioden"), std::string::npos);
    }
}

TEST_F(Utskrift, PeriodTotalsStandUnderSumPeriodenWithoutTheirDate) {
    auto d = LagDemoRapport(10, 5);
    // The added row carries the date that must print as "Sum perioden" and never as a day of its
    // own.
    d->Seksjoner[0]->AppendRecord(
        {Variant::FromDateTime(EncodeDate(2059, 12, 31)), 1, "Alle", 99999.5, 0.0, 1.0});
    const std::string t =
        Kjoer("pdftotext -layout '" + SkrivUt(*d, "PDFFile", "sum.pdf") + "' -").Utdata;
    const size_t sum = t.find("Sum perioden");
    ASSERT_NE(sum, std::string::npos) << t;
    // The heading must come before the row's amount, 99999.5 printed with grouping and two
    // decimals.
    EXPECT_LT(sum, t.find("99 999,50"));
    EXPECT_EQ(t.find("31.12.2059"), std::string::npos) << "the totals' date is no day\n" << t;
}

TEST_F(Utskrift, RtfAndExcelCarryTheSameFigures) {
    auto d = LagDemoRapport(20);
    const std::string rtf = SkrivUt(*d, "RTFFile", "rapport.rtf");
    const std::string r = LesFil(rtf);
    // rfind from position 0 tests a prefix: the file must start with the RTF header.
    EXPECT_EQ(r.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(r.find("M\\u229?nedsoppgj\\u248?r"), std::string::npos);
    EXPECT_NE(r.find("Kj\\u248?tt og p\\u229?legg"), std::string::npos);
    // The amount is expected to be right-aligned (\qr) and closed as a table cell.
    EXPECT_NE(r.find("\\qr 1 234,50\\cell"), std::string::npos);
    EXPECT_EQ(r.back(), '\n');

    // Excel writes Office Open XML; a .xls name gets the matching ending.
    const std::string xlsx = SkrivUt(*d, "ExcelFile", "rapport.xls");
    // The file is written under the corrected ending, and that name is the one reported back.
    EXPECT_EQ(xlsx, mappe.Fil("rapport.xlsx"));
    ASSERT_TRUE(FilFinnes(xlsx));
    // Three members are joined so one search covers shared strings, sheet names and cell values. A
    // missing member just adds nothing.
    const std::string x = ZipDel(xlsx, "xl/sharedStrings.xml") + ZipDel(xlsx, "xl/workbook.xml") +
                          ZipDel(xlsx, "xl/worksheets/sheet1.xml");
    EXPECT_NE(x.find("Kjøtt og pålegg"), std::string::npos);
    EXPECT_NE(x.find("name=\"Salg per avdeling\""), std::string::npos);
    EXPECT_NE(x.find("name=\"Betalingsmidler\""), std::string::npos);
    // The plain 1234.5 with a decimal point shows the cell is stored as a number, not as the
    // formatted text "1 234,50".
    EXPECT_NE(x.find("<v>1234.5</v>"), std::string::npos) << "amounts are numbers, not text";
}

// The number format of the first cell holding `verdi` in the first sheet, resolved
// through the style sheet (built-in formats by their index).
std::string ExcelTallFormat(const std::string& xlsx, const std::string& verdi) {
    const std::string ark = ZipDel(xlsx, "xl/worksheets/sheet1.xml");
    std::smatch m;
    // The cell must carry a style attribute s and the exact value. Its style index is captured,
    // and a miss comes back as readable text for EXPECT_EQ to show.
    if (!std::regex_search(ark, m,
                           std::regex("<c r=\"[A-Z]+\\d+\" s=\"(\\d+)\"><v>" + verdi + "</v></c>")))
        return "cell " + verdi + " not found";
    const size_t stil = std::stoul(m[1]);
    const std::string stiler = ZipDel(xlsx, "xl/styles.xml");
    // Searching from <cellXfs skips the <xf entries of cellStyleXfs before it, so the n-th match
    // is cell style n.
    const size_t xfs = stiler.find("<cellXfs");
    std::vector<std::string> formatNr;
    const std::regex xf("<xf numFmtId=\"(\\d+)\"");
    for (auto it =
             std::sregex_iterator(stiler.begin() + static_cast<ptrdiff_t>(xfs), stiler.end(), xf);
         it != std::sregex_iterator(); ++it)
        formatNr.push_back((*it)[1]);
    // An index past the list gives a message instead of an out-of-range read.
    if (stil >= formatNr.size()) return "style " + std::to_string(stil) + " not found";
    // Format ids 0 to 4 are built into the spreadsheet format and have no numFmt entry. Any other
    // id is looked up in the file's own numFmt list by its formatCode.
    const std::map<std::string, std::string> innebygd = {
        {"0", "General"}, {"1", "0"}, {"2", "0.00"}, {"3", "#,##0"}, {"4", "#,##0.00"}};
    if (innebygd.count(formatNr[stil])) return innebygd.at(formatNr[stil]);
    if (std::regex_search(
            stiler, m,
            std::regex("<numFmt numFmtId=\"" + formatNr[stil] + "\" formatCode=\"([^\"]*)\"")))
        return m[1];
    return "format " + formatNr[stil] + " not found";
}

TEST_F(Utskrift, ExcelGroupsAmountsButNotIntegers) {
    auto d = LagDemoRapport(3);
    const std::string xlsx = SkrivUt(*d, "ExcelFile", "rapport.xlsx");
    // Sheet 1: department 1, amount 1234.5, customers (a float field) 1.
    EXPECT_EQ(ExcelTallFormat(xlsx, "1234.5"), "#,##0.00");
    // "1" matches the first cell holding exactly 1, the department number of the first row.
    EXPECT_EQ(ExcelTallFormat(xlsx, "1"), "0") << "department numbers are not grouped";
    TRapportInnhold inn = d->Rapport->Innhold();
    // With the first section dropped, the kontering section becomes sheet 1, which is the only
    // sheet ExcelTallFormat reads. 3000 is an account number there.
    inn.Seksjoner.erase(inn.Seksjoner.begin());
    const std::string kontering = SkrivExcel(inn, mappe.Fil("kontering.xlsx"));
    EXPECT_EQ(ExcelTallFormat(kontering, "3000"), "0") << "accounts are not grouped";
}

TEST_F(Utskrift, ExcelSheetNamesFollowTheWorkbookRules) {
    const std::string lang(40, 'x');
    const std::vector<std::pair<std::string, std::string>> tilfeller = {
        {"'Kasse'", "Kasse"},
        {"kasse", "kasse 2"}, // sheet names are compared without regard to case
        {"Salg [uke 9]: a/b?*\\", "Salg  uke 9   a b"},
        {"''", "Rapport"},
        {"Kari's kasse", "Kari's kasse"},
        {lang, std::string(31, 'x')},
        {lang, std::string(29, 'x') + " 2"},
        {"History", "History 2"}, // reserved by the spreadsheet program
        {"Æøå " + std::string(30, 'y'), "Æøå " + std::string(27, 'y')},
    };
    TRapportInnhold inn;
    inn.Tittel = "Ark";
    for (const auto& t : tilfeller)
        inn.Seksjoner.push_back({t.first, {{"Navn", 10, 0, false, TJustering::Venstre}}, {}});
    const std::string xlsx = SkrivExcel(inn, mappe.Fil("ark.xlsx"));
    const std::string bok = ZipDel(xlsx, "xl/workbook.xml");
    std::vector<std::string> navn;
    const std::regex ark("<sheet name=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(bok.begin(), bok.end(), ark); it != std::sregex_iterator();
         ++it)
        navn.push_back(std::regex_replace(it->str(1), std::regex("&apos;"), "'"));
    ASSERT_EQ(navn.size(), tilfeller.size()) << bok;
    for (size_t i = 0; i < navn.size(); ++i)
        EXPECT_EQ(navn[i], tilfeller[i].second) << tilfeller[i].first;
}

TEST_F(Utskrift, ExcelRefusalCarriesTheLibrarysReason) {
    TRapportInnhold inn;
    inn.Tittel = "Lang";
    inn.HodeLinjer.push_back(std::string(40000, 'x')); // beyond a cell's 32767 characters
    try {
        SkrivExcel(inn, mappe.Fil("lang.xlsx"));
        // FAIL() records a fatal failure and returns from the test. It throws no Exception, so the
        // catch below cannot hide it.
        FAIL() << "an over-long cell was dropped without a word";
    } catch (const Exception& e) {
        // The message must carry both the library's own reason and the path of the file.
        EXPECT_NE(std::string(e.what()).find("limit of 32,767 characters"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(mappe.Fil("lang.xlsx")), std::string::npos)
            << e.what();
    }
}

TEST_F(Utskrift, DeviceFaultsNameTheCause) {
    auto d = LagDemoRapport(3);
    struct Tilfelle {
        std::string Enhet, Fil, Melding;
    };
    // Files cannot be created under /proc, so each file device fails on opening. The Excel message
    // already names .xlsx, because the ending is changed first. The messages are compared as
    // prefixes, since the system's reason follows the colon.
    const std::vector<Tilfelle> tilfeller = {
        {"PDFFile", "/proc/ikke/her.pdf", "Kan ikke opprette filen /proc/ikke/her.pdf: "},
        {"RTFFile", "/proc/ikke/her.rtf", "Kan ikke opprette filen /proc/ikke/her.rtf: "},
        {"ExcelFile", "/proc/ikke/her.xls", "Kan ikke opprette filen /proc/ikke/her.xlsx: "},
        {"PDFFile", "", "Ingen utfil er angitt for enheten PDFFile"},
        {"Plotter", "x", "Ukjent enhetstype: Plotter"},
    };
    for (const auto& t : tilfeller) {
        d->Rapport->DeviceType = t.Enhet;
        d->Rapport->OutputFileName = t.Fil;
        try {
            d->Rapport->Print();
            // ADD_FAILURE rather than FAIL, so a device that wrongly succeeds still lets the
            // remaining cases run.
            ADD_FAILURE() << t.Enhet << " " << t.Fil;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(t.Melding, 0), 0u) << e.what();
        }
    }
}

TEST_F(Utskrift, ReportWithoutDescriptionListsEveryDataPipeline) {
    auto d = LagDemoRapport(2);
    // A second report on the same owner, given no description of its own. Its template is expected
    // to list one section per data pipeline.
    TRapportKomponent bar(&d->Eier);
    TRapportMal mal = bar.Mal();
    ASSERT_EQ(mal.Seksjoner.size(), 3u); // header and day list are not sections
    // Index 1 is the second section, fed by the pipeline named with 2.
    EXPECT_EQ(mal.Seksjoner[1].Pipeline, "SeksjonsNr2");
    ASSERT_EQ(mal.Seksjoner[1].Kolonner.size(), 5u);
    EXPECT_EQ(mal.Seksjoner[1].Kolonner[2].Felt, "KONTONAVN");
}

} // namespace
} // namespace sirko::testing
