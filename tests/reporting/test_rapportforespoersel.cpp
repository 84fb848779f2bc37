// The report request line: what a well-formed line gives, and that every malformed
// one is refused with the request error before anything runs; the periods of the
// period kinds.
#include "reporting/RapportForespoersel.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

TEST(RapportForespoersel, ReadsTheJobsPdfRequest) {
    const auto f = LesRapportForespoersel(
        "Dazirazuzsrapport_v2,Dato:31.01.2024,PDF:\"/srv/rapporter%fra%butikk\","
        "QYDazirazuz20240131-g-15.xml");
    EXPECT_EQ(f.RapportNavn, "Dazirazuzsrapport_v2");
    EXPECT_EQ(f.PeriodeType, TPeriodeType::GittDato);
    EXPECT_EQ(f.Dato, EncodeDate(2024, 1, 31));
    EXPECT_EQ(f.Format, "PDF");
    EXPECT_EQ(f.Mappe, "/srv/rapporter fra butikk");
    EXPECT_EQ(f.FilNavn, "QYDazirazuz20240131-g-15.xml");
    EXPECT_EQ(FilNavnForFormat(f.FilNavn, f.Format), "QYDazirazuz20240131-g-15.pdf");
}

TEST(RapportForespoersel, ReadsTheShorterForms) {
    struct TTilfelle {
        const char* Linje;
        std::string Navn;
        TPeriodeType Type;
        std::string Format, Mappe, Fil;
    };
    const TTilfelle tilfeller[] = {
        {"Dagsrapport", "Dagsrapport", TPeriodeType::Rapportens, "", "", ""},
        {"  Dagsrapport , -1 ", "Dagsrapport", TPeriodeType::Idag, "", "", ""},
        {"Dagsrapport,3", "Dagsrapport", TPeriodeType::Maaned, "", "", ""},
        {"\"Gyldige Flights\",1", "Gyldige Flights", TPeriodeType::Dag, "", "", ""},
        // a quoted folder keeps its commas, colons and blanks
        {"R,2,xls:\"/tmp/a, b:c\"", "R", TPeriodeType::Uke, "XLS", "/tmp/a, b:c", ""},
        {"R,4,Rtf:/tmp/ut", "R", TPeriodeType::FraTil, "RTF", "/tmp/ut", ""},
        {"R,4,PDF:/tmp/\"a:b\"", "R", TPeriodeType::FraTil, "PDF", "/tmp/a:b", ""},
        // a trailing comma leaves the file name empty: the default name is used
        {"R,1,PDF:/tmp/ut,", "R", TPeriodeType::Dag, "PDF", "/tmp/ut", ""},
        {"R,1,PDF:/tmp/ut,\"min%rapport.txt\"", "R", TPeriodeType::Dag, "PDF", "/tmp/ut",
         "min rapport.txt"},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.Linje);
        const auto f = LesRapportForespoersel(t.Linje);
        EXPECT_EQ(f.RapportNavn, t.Navn);
        EXPECT_EQ(f.PeriodeType, t.Type);
        EXPECT_EQ(f.Format, t.Format);
        EXPECT_EQ(f.Mappe, t.Mappe);
        EXPECT_EQ(f.FilNavn, t.Fil);
    }
}

TEST(RapportForespoersel, ReadsTheDateAsTheShortDateFormatDoes) {
    const struct {
        const char* Linje;
        TDateTime Dato;
    } tilfeller[] = {
        {"R,Dato:31.01.2024", EncodeDate(2024, 1, 31)},
        {"R,Dato:1.2.2024", EncodeDate(2024, 2, 1)},
        {"R,Dato:01.2.2024", EncodeDate(2024, 2, 1)},
        {"R,Dag:\"9.12.2024\"", EncodeDate(2024, 12, 9)},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.Linje);
        const auto f = LesRapportForespoersel(t.Linje);
        EXPECT_EQ(f.PeriodeType, TPeriodeType::GittDato);
        EXPECT_EQ(f.Dato, t.Dato);
    }
}

TEST(RapportForespoersel, RefusesMalformedRequests) {
    const char* linjer[] = {
        "",                              // nothing
        "  \t ",                         // blanks only
        ",1",                            // no report name
        "R,",                            // empty period
        "R,7",                           // unknown period kind
        "R,9",                           // kind 9 needs a date
        "R,dag",                         // not a number
        "R,12345678901234567890",        // not a kind, however long
        "R,Dato:31.02.2024",             // not a date
        "R,Dato:2024-01-31",             // not in the short date form
        "R,Dato:",                       // no date
        "R,Dato:1.2.2024%10:00",         // a time is no date
        "R,1,DOC:/tmp",                  // unknown format word
        "R,1,/tmp",                      // no format word
        "R,1,PDF:",                      // no folder
        "R,1,PDF:\"\"",                  // empty folder
        "R,1,PDF:/tmp/a:b",              // three parts: neither format nor folder
        "R,1,PDF:ut",                    // relative folder
        "R,1,PDF:\"..%/tmp\"",           // relative folder
        "R,1,PDF:/tmp,../../etc/passwd", // folder part in the file name
        "R,1,PDF:/tmp,sub/fil.pdf",      // folder part in the file name
        "R,1,PDF:/tmp,C:\\fil.pdf",      // folder part in the file name
        "R,1,PDF:/tmp,..",               // not a file name
        "R,1,PDF:/tmp,f.pdf,ekstra",     // too many items
        "R,1,PDF:\"/tmp",                // unmatched quote
        "R,1,PDF:/tmp,\"a\x01.pdf\"",    // control character
    };
    for (const char* linje : linjer) {
        SCOPED_TRACE(linje);
        EXPECT_THROW(LesRapportForespoersel(linje), ERapportForespoersel);
    }
}

TEST(RapportForespoersel, ChecksRequestsBuiltInCode) {
    TRapportForespoersel f;
    f.RapportNavn = "Dazirazuzsrapport_v2";
    f.PeriodeType = TPeriodeType::GittDato;
    f.Dato = EncodeDate(2024, 1, 31);
    f.Format = "PDF";
    f.Mappe = "/srv/rapporter fra butikk"; // blanks as they are: no "%" round trip
    f.FilNavn = "QYDazirazuz20240131-g-15.xml";
    EXPECT_NO_THROW(SjekkRapportForespoersel(f));
    auto med = [&](auto endring) {
        TRapportForespoersel g = f;
        endring(g);
        return g;
    };
    EXPECT_THROW(SjekkRapportForespoersel(med([](auto& g) { g.Dato = 0; })), ERapportForespoersel);
    EXPECT_THROW(SjekkRapportForespoersel(med([](auto& g) { g.Mappe = ""; })),
                 ERapportForespoersel);
    EXPECT_THROW(SjekkRapportForespoersel(med([](auto& g) { g.Mappe = "rapporter"; })),
                 ERapportForespoersel);
    EXPECT_THROW(SjekkRapportForespoersel(med([](auto& g) { g.Format = "pdf"; })),
                 ERapportForespoersel);
    EXPECT_THROW(SjekkRapportForespoersel(med([](auto& g) { g.FilNavn = "/tmp/x.xml"; })),
                 ERapportForespoersel);
}

TEST(RapportForespoersel, LogNameAndFileName) {
    EXPECT_EQ(RapportLoggNavn("Dazirazuzsrapport_v2"), "DAZIRAZUZSRAPPORT");
    EXPECT_EQ(RapportLoggNavn("Dagsrapport"), "DAGSRAPPORT");
    EXPECT_EQ(FilNavnForFormat("rapport", "RTF"), "rapport.rtf");
    EXPECT_EQ(FilNavnForFormat("a.b.xml", "XLS"), "a.b.xls");
}

TEST(RapportForespoersel, PeriodsOfTheKinds) {
    const TDateTime ons = EncodeDate(2019, 1, 2); // Wednesday 2 January 2019
    const TDateTime fre = EncodeDate(2024, 3, 15);
    struct TTilfelle {
        TPeriodeType Type;
        TDateTime D1, D2;
        int Rapportens;
        TDateTime Fra, Til;
        TPeriodeType Brukt;
    };
    const TTilfelle tilfeller[] = {
        {TPeriodeType::Dag, fre, fre, 1, fre, fre, TPeriodeType::Dag},
        // a week is cut at the year boundary
        {TPeriodeType::Uke, ons, ons, 1, EncodeDate(2019, 1, 1), EncodeDate(2019, 1, 6),
         TPeriodeType::Uke},
        {TPeriodeType::Uke, EncodeDate(2019, 12, 31), 0, 1, EncodeDate(2019, 12, 30),
         EncodeDate(2019, 12, 31), TPeriodeType::Uke},
        {TPeriodeType::Maaned, EncodeDate(2024, 2, 10), 0, 1, EncodeDate(2024, 2, 1),
         EncodeDate(2024, 2, 29), TPeriodeType::Maaned},
        {TPeriodeType::FraTil, EncodeDate(2024, 3, 1), fre, 1, EncodeDate(2024, 3, 1), fre,
         TPeriodeType::FraTil},
        {TPeriodeType::ForrigeUke, fre, fre, 1, EncodeDate(2024, 3, 4), EncodeDate(2024, 3, 10),
         TPeriodeType::ForrigeUke},
        {TPeriodeType::ForrigeMaaned, EncodeDate(2024, 1, 31), 0, 1, EncodeDate(2023, 12, 1),
         EncodeDate(2023, 12, 31), TPeriodeType::ForrigeMaaned},
        // kind 0 is the report's own kind; an unusable stored kind is a day
        {TPeriodeType::Rapportens, fre, fre, 3, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31),
         TPeriodeType::Maaned},
        {TPeriodeType::Rapportens, fre, fre, 0, fre, fre, TPeriodeType::Dag},
        {TPeriodeType::GittDato, fre, fre, 1, ons, ons, TPeriodeType::GittDato},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(static_cast<int>(t.Type));
        const auto p = BeregnPeriode(t.Type, t.D1, t.D2, ons, t.Rapportens);
        EXPECT_EQ(p.FraDato, t.Fra);
        EXPECT_EQ(p.TilDato, t.Til);
        EXPECT_EQ(p.Type, t.Brukt);
    }
}

} // namespace
} // namespace sirko
