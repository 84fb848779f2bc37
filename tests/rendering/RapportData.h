// A settlement-like report for the rendering tests and the benchmark: a header row,
// a day list ending in "Sum perioden", and three sections (sales per department
// grouped by day, postings, payment means) with Norwegian letters in names and
// amounts that need thousands separators. Header-only so the benchmark can use it.
#pragma once

#include "core/ClientDataSet.h"
#include "core/DateTime.h"
#include "engine/Pipeline.h"
#include "rendering/RapportKomponent.h"
#include "rendering/RapportMal.h"

#include <memory>
#include <string>
#include <vector>

namespace sirko::testing {

// Eier is declared first so it is destroyed last, after the report and the pipelines that were
// registered under it. Seksjoner comes before Pipelines, so each pipeline is freed before the
// dataset it points at.
struct TDemoRapport {
    TKomponentEier Eier;
    TClientDataSet Hode, Dager;
    std::vector<std::unique_ptr<TClientDataSet>> Seksjoner;
    std::vector<std::unique_ptr<TDataPipeline>> Pipelines;
    TRapportBeskrivelse Beskrivelse;
    std::unique_ptr<TRapportKomponent> Rapport;
};

// There are five names, picked by i % 5 in the sales section, so department names repeat every
// five rows.
inline const char* const kAvdelinger[] = {"Frukt og grønt", "Bakeri", "Kjøtt og pålegg", "Meieri",
                                          "Blomster på åker"};

// `rader` rows in each of the three sections; the first section's rows spread over
// `dager` days. `lenket`: the first section is a detail of the day list.
inline std::unique_ptr<TDemoRapport> LagDemoRapport(int rader, int dager = 5, bool lenket = false) {
    auto d = std::make_unique<TDemoRapport>();
    const TDateTime fra = EncodeDate(2024, 3, 1);

    d->Hode.AddFieldDef("JURIDISKNAVN", TFieldType::ftString, 50);
    d->Hode.AddFieldDef("PERIODEDATO", TFieldType::ftString, 50);
    d->Hode.AddFieldDef("BUTIKKNR", TFieldType::ftFloat);
    d->Hode.AddFieldDef("BUTIKKNAVN", TFieldType::ftString, 50);
    d->Hode.AddFieldDef("FORETAKSNR", TFieldType::ftString, 20);
    d->Hode.CreateDataSet();
    d->Hode.AppendRecord(
        {"Sirko Dagligvare AS", "01.03.2024 - 05.03.2024", 1234.0, "Sirko Økern", "987654321"});

    // The list starts on fredag because the period starts on 1 March 2024, a Friday. Day i gets
    // ukedager[i % 7], so i = 1 gives lørdag, 2 March.
    static const char* const ukedager[] = {"fredag",  "lørdag", "søndag", "mandag",
                                           "tirsdag", "onsdag", "torsdag"};
    d->Dager.AddFieldDef("DATO", TFieldType::ftDateTime);
    d->Dager.AddFieldDef("UKEDAGNAVN", TFieldType::ftString, 50);
    d->Dager.CreateDataSet();
    for (int i = 0; i < dager; ++i)
        d->Dager.AppendRecord({Variant::FromDateTime(fra + i), ukedager[i % 7]});
    // The closing row is dated far past any period, so it also stays after the real days in date
    // order.
    d->Dager.AppendRecord({Variant::FromDateTime(EncodeDate(2059, 12, 31)), "Sum perioden"});
    d->Dager.First();

    // Each section gets its own dataset and a pipeline of the given name under Eier. The
    // unique_ptr keeps the returned reference valid while the vectors grow. Seksjoner[k] belongs
    // to SeksjonsNr(k+1).
    auto seksjon = [&](const std::string& navn) -> TClientDataSet& {
        d->Seksjoner.push_back(std::make_unique<TClientDataSet>());
        d->Pipelines.push_back(
            std::make_unique<TDataPipeline>(&d->Eier, navn, d->Seksjoner.back().get()));
        return *d->Seksjoner.back();
    };

    TClientDataSet& salg = seksjon("SeksjonsNr1");
    salg.AddFieldDef("DATO", TFieldType::ftDateTime);
    salg.AddFieldDef("AVDELINGSNR", TFieldType::ftInteger);
    salg.AddFieldDef("AVDELINGSNAVN", TFieldType::ftString, 50);
    salg.AddFieldDef("FELT1", TFieldType::ftFloat);
    salg.AddFieldDef("FELT2", TFieldType::ftFloat);
    salg.AddFieldDef("FELT3", TFieldType::ftFloat);
    salg.CreateDataSet();
    // With dager = 5, row i = 7 traces as follows. Its date is fra + 2, 3 March, and its
    // department is number 8, "Kjøtt og pålegg". FELT1 is 1234.5 + 71.75 = 1306.25, FELT2 is
    // 261.25 and FELT3 is 8.
    for (int i = 0; i < rader; ++i)
        salg.AppendRecord({Variant::FromDateTime(fra + i % dager), i % 50 + 1, kAvdelinger[i % 5],
                           1234.5 + i * 10.25, (1234.5 + i * 10.25) * 0.2, double(i % 40 + 1)});
    // The sales rows are indexed by DATO and tied to the day list's DATO, making the first section
    // the day list's detail.
    if (lenket) {
        salg.SetIndexFieldNames("DATO");
        salg.SetMasterSource(&d->Dager, "DATO");
    }

    TClientDataSet& kontering = seksjon("SeksjonsNr2");
    kontering.AddFieldDef("DATO", TFieldType::ftDateTime);
    kontering.AddFieldDef("KONTONR", TFieldType::ftInteger);
    kontering.AddFieldDef("KONTONAVN", TFieldType::ftString, 50);
    kontering.AddFieldDef("DEBETBELOEP", TFieldType::ftCurrency);
    kontering.AddFieldDef("KREDITBELOEP", TFieldType::ftCurrency);
    kontering.CreateDataSet();
    // FromRaw counts ten-thousandths. Row 1 has debit 12500 → 1,25 and credit 99990001 →
    // 9999.0001. Every row is dated on the first day.
    for (int i = 0; i < rader; ++i)
        kontering.AppendRecord(
            {Variant::FromDateTime(fra), 3000 + i, i % 2 ? "Salgsinntekt høy sats" : "Kasse/bank",
             Currency::FromRaw(10000LL * i + 2500), Currency::FromRaw(99990000LL + i)});

    TClientDataSet& betaling = seksjon("SeksjonsNr3");
    betaling.AddFieldDef("DATO", TFieldType::ftDateTime);
    betaling.AddFieldDef("NAVN", TFieldType::ftString, 30);
    betaling.AddFieldDef("ANTALL", TFieldType::ftInteger);
    betaling.AddFieldDef("BELOEP", TFieldType::ftFloat);
    betaling.CreateDataSet();
    // Rows where i % 3 is 0 are Kontant/sjekk, the others Bankkort. BELOEP is zero or negative, so
    // totals of negative amounts are exercised.
    for (int i = 0; i < rader; ++i)
        betaling.AppendRecord(
            {Variant::FromDateTime(fra), i % 3 ? "Bankkort" : "Kontant/sjekk", i + 1, -5.5 * i});

    // The header and day pipelines are added after the three section pipelines, so Pipelines[0..2]
    // are the sections.
    d->Pipelines.push_back(std::make_unique<TDataPipeline>(&d->Eier, "plRapportHeader", &d->Hode));
    d->Pipelines.push_back(std::make_unique<TDataPipeline>(&d->Eier, "plDato", &d->Dager));

    d->Beskrivelse.Tittel = "Månedsoppgjør";
    // Each section gives pipeline name, title, whether rows are grouped by day, and its columns.
    // Only the sales section is grouped. A column gives field, heading, a width, decimals, and
    // whether it is totalled. Decimals are -1 for text fields.
    d->Beskrivelse.Seksjoner = {
        {"SeksjonsNr1",
         "Salg per avdeling",
         true,
         {{"AVDELINGSNR", "Avd.", 5, 0, false},
          {"AVDELINGSNAVN", "Avdeling", 22, -1, false},
          {"FELT1", "Omsetning", 14, 2, true},
          {"FELT2", "Mva", 12, 2, true},
          {"FELT3", "Kunder", 8, 0, false}}},
        {"SeksjonsNr2",
         "Kontering",
         false,
         {{"KONTONR", "Konto", 8, 0, false},
          {"KONTONAVN", "Kontonavn", 26, -1, false},
          {"DEBETBELOEP", "Debet", 14, 2, true},
          {"KREDITBELOEP", "Kredit", 14, 2, true}}},
        {"SeksjonsNr3",
         "Betalingsmidler",
         false,
         {{"NAVN", "Betalingsmiddel", 20, -1, false},
          {"ANTALL", "Antall", 8, 0, true},
          {"BELOEP", "Beløp", 14, 2, true}}},
    };
    // The report is made under the same owner as the pipelines, and its description must be set
    // before it prints.
    d->Rapport = std::make_unique<TRapportKomponent>(&d->Eier);
    d->Rapport->SettBeskrivelse(d->Beskrivelse);
    return d;
}

} // namespace sirko::testing
