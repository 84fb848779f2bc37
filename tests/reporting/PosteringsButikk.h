// The test store of the posting report: the day's posting settlement (ZNR 15, two
// sales points, balanced, the demo store's longest account name and a cashier's cash
// difference), a deleted settlement of the same day that must never show, and the
// delivered definitions imported as a delivery would be.
#pragma once

#include "engine/FinansRapportDefinisjonerdm.h"
#include "reporting/RapportKjoerer.h"

#include "rendering/TestHjelp.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace sirko {

inline std::vector<std::string> Filer(const std::string& mappe) {
    std::vector<std::string> navn;
    for (const auto& f : std::filesystem::directory_iterator(mappe))
        navn.push_back(f.path().filename().string());
    std::sort(navn.begin(), navn.end());
    return navn;
}

// The delivered definitions copied beside the program and imported, as a delivery is.
inline void LeverDefinisjoner(const std::string& programMappe) {
    for (const auto& f : std::filesystem::directory_iterator(SIRKO_DEFINISJONSMAPPE))
        if (f.path().extension() == ".CDS")
            std::filesystem::copy_file(f.path(), programMappe + f.path().filename().string());
    TdmFinansRapportDefinisjoner(DataAccessLayerClass, programMappe).ImporterDefinisjoner();
}

inline const TDateTime kDag = EncodeDate(2024, 1, 31);

// A store with the day's posting settlement (ZNR 15, two sales points), a deleted
// settlement of the same day that must not show, and the delivered definitions
// imported as a delivery would be.
class PosteringsRapport : public ::testing::Test {
protected:
    void SetUp() override {
        store_.SetSystemoppsett();
        store_.AddUtsalgssted(1, "Kiosken", "7080000000018");
        store_.AddAvdeling(10, "Kolonial");
        store_.AddKonto(3000, "Salgsinntekt");
        store_.AddKonto(1920, "Bankinnskudd");
        store_.AddKonto(7790, "Kassedifferanser");
        store_.AddKonto(1580, "Fordring mobilbetaling");
        // The cashier settlement a cash-difference line names (its ZNR in FRITEKST2).
        store_.AddAnsatt(3, 7, "Bjørn", "Økern");
        store_.AddKassererOppgjoer(
            {.Znr = 501, .OppgjoerForDato = kDag, .KassererNr = 7, .AnsattNr = 3});
        const int znr = store_.AddDazirazuzsOppgjoer({.Znr = 15,
                                                      .OppgjoerForDato = kDag,
                                                      .Opprettet = kDag + 1.1,
                                                      .Godkjent = kDag + 1.2,
                                                      .XmlGenerert = kDag + 1.25});
        store_.AddDazirazuzsLinje({.Znr = znr,
                                   .Dato = kDag,
                                   .UtsalgsstedNr = 0,
                                   .AvdelingsNr = 10,
                                   .KreditKontoNr = 3000,
                                   .KreditBeloep = Currency::Parse("1250.50"),
                                   .FriTekst1 = "Salg"});
        store_.AddDazirazuzsLinje({.Znr = znr,
                                   .Dato = kDag,
                                   .UtsalgsstedNr = 0,
                                   .DebetKontoNr = 1920,
                                   .DebetBeloep = Currency::Parse("1250.50"),
                                   .FriTekst1 = "Bankkort"});
        store_.AddDazirazuzsLinje({.Znr = znr,
                                   .Dato = kDag,
                                   .UtsalgsstedNr = 1,
                                   .AvdelingsNr = 10,
                                   .KreditKontoNr = 3000,
                                   .KreditBeloep = Currency::Parse("99.99"),
                                   .FriTekst1 = "Salg"});
        store_.AddDazirazuzsLinje({.Znr = znr,
                                   .Dato = kDag,
                                   .UtsalgsstedNr = 1,
                                   .DebetKontoNr = 7790,
                                   .DebetBeloep = Currency::Parse("99.99"),
                                   .FriTekst1 = "Kassedifferanse",
                                   .FriTekst2 = "501",
                                   .FriTekst3 = "Kasserer 7"});
        store_.AddDazirazuzsLinje({.Znr = znr,
                                   .Dato = kDag,
                                   .UtsalgsstedNr = 1,
                                   .DebetKontoNr = 1580,
                                   .DebetBeloep = Currency::Parse("10885.20"),
                                   .FriTekst1 = "Mobilbetaling"});
        store_.AddDazirazuzsLinje({.Znr = znr,
                                   .Dato = kDag,
                                   .UtsalgsstedNr = 1,
                                   .AvdelingsNr = 10,
                                   .KreditKontoNr = 3000,
                                   .KreditBeloep = Currency::Parse("10885.20"),
                                   .FriTekst1 = "Salg"});
        // The row writer binds an optional double as a date-time: the VAT rate by hand.
        store_.Exec("UPDATE DAZIRAZUZSOPPGJOERLINJE SET MVAPROSENT = CASE UTSALGSSTEDNR "
                    "WHEN 0 THEN 15 ELSE 25 END WHERE KREDITKONTONR = 3000");
        store_.AddGenFelt("dazirazuzsoppgjoer", znr, 3100, 0, "7080000000001");
        store_.AddGenFelt("dazirazuzsoppgjoer", znr, 3100, 1, "7080000000018");
        store_.AddGenFelt("dazirazuzsoppgjoer", znr, 3101, 4, "4");
        store_.AddGenFelt("dazirazuzsoppgjoer", znr, 3103, 1350.49);
        store_.AddGenFelt("dazirazuzsoppgjoer", znr, 3104, 1350.49);
        const int slettet =
            store_.AddDazirazuzsOppgjoer({.Znr = 14, .OppgjoerForDato = kDag, .Slettet = kDag + 1});
        store_.AddDazirazuzsLinje({.Znr = slettet,
                                   .Dato = kDag,
                                   .KreditKontoNr = 3000,
                                   .KreditBeloep = Currency::Parse("777.77")});

        LeverDefinisjoner(store_.ProgramFolder());
    }

    TMiljoe Miljoe() {
        return {.LagKlasse = DataAccessLayerClass, .ProgramMappe = store_.ProgramFolder()};
    }

    TRapportForespoersel Pdf(const std::string& mappe) {
        TRapportForespoersel f;
        f.RapportNavn = "Dazirazuzsrapport_v2";
        f.PeriodeType = TPeriodeType::GittDato;
        f.Dato = kDag;
        f.Format = "PDF";
        f.Mappe = mappe;
        f.FilNavn = "QYDazirazuz20240131-g-15.xml";
        return f;
    }

    testing::TStoreBuilder store_{kDag};
    testing::TTempMappe ut_;
};

} // namespace sirko
