#include "saft/SaftUttrekk.h"

#include "saft/SaftKoder.h"
#include "saft/SaftSQL.h"

#include "core/ClientDataSet.h"
#include "core/Variant.h"
#include "engine/BankKonto.h"
#include "services/ParametereDM.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sirko::saft {

namespace {

std::vector<Variant> Vindu(TDateTime fra, TDateTime til) {
    return {Variant::FromDateTime(fra), Variant::FromDateTime(til)};
}

// A null flag reads as "", so it is not set.
bool Flagg(const TField& felt) {
    return felt.AsString() == "T";
}

// A rate as the store keeps it, to the third decimal, so that 25 and 25.0000 are one rate.
double AvrundetSats(double prosent) {
    return std::round(prosent * 1000) / 1000;
}

} // namespace

TSaftUttrekk::TSaftUttrekk(const TMiljoe& miljoe)
    : miljoe_(miljoe), hoved_(miljoe.LagKlasse(miljoe.Databaser.Hoved)),
      salg_(miljoe.LagKlasse(miljoe.Databaser.Salg)) {}

TSaftUttrekk::~TSaftUttrekk() = default;

TSaftGrunnlag TSaftUttrekk::LesGrunnlag(TDateTime fra, TDateTime til) {
    TSaftGrunnlag g;
    g.Fra = DateOf(fra);
    g.Til = DateOf(til);
    g.Laget = miljoe_.Naa();
    g.Programversjon = miljoe_.Programversjon;
    g.Doegnforskyvning =
        miljoe_.Parametere ? TSalgsdoegnregel::FraParametere(*miljoe_.Parametere).Timer() : 0;

    int64_t bankkonto = 0;
    auto firma = hoved_->OpenQuery(sql::kFirma);
    if (!firma->Eof()) {
        g.Firma.Orgnr = firma->FieldByName("FORETAKSNR").AsString();
        g.Firma.Navn = firma->FieldByName("JURIDISKNAVN").AsString();
        if (g.Firma.Navn.empty()) g.Firma.Navn = firma->FieldByName("BUTIKKNAVN").AsString();
        if (!firma->FieldByName("BANKKONTONR").IsNull())
            bankkonto = firma->FieldByName("BANKKONTONR").AsInteger();
    }
    g.Firma.Orgnr.erase(std::remove_if(g.Firma.Orgnr.begin(), g.Firma.Orgnr.end(),
                                       [](char c) { return c < '0' || c > '9'; }),
                        g.Firma.Orgnr.end());

    std::set<int> kontonr;
    for (auto ds = hoved_->OpenQuery(sql::kKontoer); !ds->Eof(); ds->Next()) {
        g.Kontoer.push_back({ds->Fields(0).AsInteger(), ds->Fields(1).AsString()});
        kontonr.insert(g.Kontoer.back().Nr);
    }
    // Every account an amount refers to stands in the ledger, named or not.
    const auto kjentKonto = [&](int nr) {
        if (kontonr.insert(nr).second) g.Kontoer.push_back({nr, "Konto " + std::to_string(nr)});
    };

    for (auto ds = hoved_->OpenQuery(sql::kAnsatte); !ds->Eof(); ds->Next())
        g.Ansatte.push_back(
            {ds->Fields(0).AsInteger(), ds->Fields(1).AsString(), ds->Fields(2).AsString()});

    std::set<double> satser = {0, 12, 15, 25};
    std::set<std::string> grupper;
    for (auto ds = hoved_->OpenQuery(sql::kVaregrupper); !ds->Eof(); ds->Next()) {
        TVaregruppe gruppe{std::to_string(ds->Fields(0).AsInteger()), ds->Fields(1).AsString(), {}};
        if (!ds->Fields(2).IsNull()) {
            gruppe.Konto = ds->Fields(2).AsInteger();
            kjentKonto(*gruppe.Konto);
        }
        grupper.insert(gruppe.Id);
        g.Varegrupper.push_back(gruppe);
    }
    const auto kjentGruppe = [&](const std::string& id) {
        if (grupper.insert(id).second) g.Varegrupper.push_back({id, "", {}});
    };
    kjentGruppe(kUkjentVaregruppe);
    for (auto ds = hoved_->OpenQuery(sql::kArtikler); !ds->Eof(); ds->Next()) {
        TArtikkel a{ds->Fields(0).AsInteger(), ds->Fields(1).AsString(),
                    ds->Fields(2).IsNull() ? kUkjentVaregruppe
                                           : std::to_string(ds->Fields(2).AsInteger())};
        kjentGruppe(a.Varegruppe);
        artikkelgruppe_[a.Nr] = a.Varegruppe;
        satser.insert(AvrundetSats(ds->Fields(3).AsFloat()));
        g.Artikler.push_back(a);
    }

    for (auto ds = hoved_->OpenQuery(sql::kBetalingsmidler); !ds->Eof(); ds->Next()) {
        const int64_t konto =
            ds->Fields(2).IsNull() ? kBankKontoTilBytte : ds->Fields(2).AsInteger();
        TBetalingsmiddel b{ds->Fields(0).AsInteger(), ds->Fields(1).AsString(),
                           Flagg(ds->Fields(3)),
                           static_cast<int>(MedButikkensBankkonto(konto, bankkonto))};
        kjentKonto(b.Konto);
        g.Betalingsmidler.push_back(b);
    }

    const std::vector<Variant> periode = Vindu(g.DagStart(g.Fra), g.DagStart(g.Til + 1));
    for (auto ds = salg_->OpenQueryParams(sql::kMvaSatser, periode); !ds->Eof(); ds->Next())
        if (!ds->Fields(0).IsNull()) satser.insert(AvrundetSats(ds->Fields(0).AsFloat()));
    g.MvaSatser.assign(satser.begin(), satser.end());

    std::map<int, TSalgssted> steder;
    for (auto ds = hoved_->OpenQuery(sql::kSalgssteder); !ds->Eof(); ds->Next()) {
        const int nr = ds->Fields(0).AsInteger();
        steder[nr] = {nr, ds->Fields(1).AsString(), {}};
    }
    for (auto ds = salg_->OpenQueryParams(sql::kKasser, periode); !ds->Eof(); ds->Next()) {
        const int nr = ds->Fields(0).AsInteger();
        TSalgssted& sted = steder[nr];
        sted.Nr = nr;
        sted.Kasser.push_back({ds->Fields(1).AsInteger()});
    }
    for (auto& [nr, sted] : steder)
        g.Salgssteder.push_back(std::move(sted));
    std::sort(g.Kontoer.begin(), g.Kontoer.end(),
              [](const TKonto& a, const TKonto& b) { return a.Nr < b.Nr; });
    return g;
}

TGrandtotaler TSaftUttrekk::LesGrandtotaler(const TSaftGrunnlag& g) {
    TGrandtotaler totaler;
    for (auto ds = salg_->OpenQueryParams(
             sql::kGrandtotalFoer, std::vector<Variant>{Variant::FromDateTime(g.DagStart(g.Fra))});
         !ds->Eof(); ds->Next())
        totaler[{ds->Fields(0).AsInteger(), ds->Fields(1).AsInteger()}] = {
            ds->Fields(2).AsCurrency(), ds->Fields(3).AsCurrency()};
    return totaler;
}

std::vector<TZBong> TSaftUttrekk::LesRegisterdag(const TSaftGrunnlag& g, int salgssted, int kasse,
                                                 TDateTime dag) {
    std::vector<Variant> parametere = Vindu(g.DagStart(dag), g.DagStart(dag + 1));
    parametere.emplace_back(salgssted);
    parametere.emplace_back(kasse);

    std::vector<TZBong> bonger;
    std::map<int, size_t> indeks;
    auto linjer = salg_->OpenQueryParams(sql::kRegisterdagLinjer, parametere);
    const TField& bongId = linjer->FieldByName("BONGID");
    const TField& linjeId = linjer->FieldByName("BONGVAREID");
    const TField& varenr = linjer->FieldByName("VARENR");
    const TField& gruppe = linjer->FieldByName("VAREGRUPPENR");
    for (; !linjer->Eof(); linjer->Next()) {
        const int id = bongId.AsInteger();
        if (bonger.empty() || bonger.back().BongId != id) {
            TZBong bong;
            bong.BongId = id;
            bong.Tid = linjer->FieldByName("DATOTID").AsDateTime();
            bong.Kansellert = Flagg(linjer->FieldByName("FLGKANSELLERT"));
            bong.Trening = Flagg(linjer->FieldByName("FLGTRENING"));
            bong.Rabatt = linjer->FieldByName("RABATTBELOEP").AsCurrency();
            indeks[id] = bonger.size();
            bonger.push_back(std::move(bong));
        }
        if (linjeId.IsNull()) continue; // a receipt without lines
        TZLinje l;
        if (!gruppe.IsNull()) {
            l.Varegruppe = std::to_string(gruppe.AsInteger());
        } else {
            const auto a =
                varenr.IsNull() ? artikkelgruppe_.end() : artikkelgruppe_.find(varenr.AsInteger());
            l.Varegruppe = a == artikkelgruppe_.end() ? kUkjentVaregruppe : a->second;
        }
        l.Stk = linjer->FieldByName("STK").AsFloat();
        l.Omsetning = linjer->FieldByName("OMSETNING").AsCurrency();
        l.Mva = linjer->FieldByName("MVABELOEP").AsCurrency();
        l.MvaProsent = AvrundetSats(linjer->FieldByName("MVAPROSENT").AsFloat());
        l.Rabatt = linjer->FieldByName("LINJERABATT").AsCurrency();
        bonger.back().Linjer.push_back(l);
    }
    if (bonger.empty()) return bonger;
    auto betalinger = salg_->OpenQueryParams(sql::kRegisterdagBetalinger, parametere);
    for (; !betalinger->Eof(); betalinger->Next()) {
        const auto i = indeks.find(betalinger->Fields(0).AsInteger());
        if (i == indeks.end()) continue;
        bonger[i->second].Betalinger.push_back(
            {betalinger->Fields(1).AsInteger(), betalinger->Fields(2).AsCurrency()});
    }
    return bonger;
}

} // namespace sirko::saft
