/*
 * Reads what SaftSkriver needs from the store's main database (hoved_) and sales database (salg_).
 * LesGrunnlag builds the TSaftGrunnlag: company, accounts, employees, article groups, articles,
 * payment types, VAT rates, sales points with their registers' settlements, and the cashier
 * settlements. It adds entries for employees, groups and accounts that receipts, articles or
 * payment means name but the master tables lack. LesGrandtotaler gives each register's totals
 * before the period, and LesRegisterdag gives one register's receipts for one business day.
 * LesGrunnlag fills artikkelgruppe_ and utenforMvaloven_, which LesRegisterdag reads, so it must
 * run first on the same object. Receipts are chosen by business-day start times, and settlements
 * by their calendar dates.
 */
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

// Start and end of a window, as the two leading query parameters.
std::vector<Variant> Vindu(TDateTime fra, TDateTime til) {
    return {Variant::FromDateTime(fra), Variant::FromDateTime(til)};
}

// A null flag reads as "", so it is not set.
bool Flagg(const TField& felt) {
    // Only the exact string "T" counts as set.
    return felt.AsString() == "T";
}

// A rate as the store keeps it, to the third decimal, so that 25 and 25.0000 are one rate.
double AvrundetSats(double prosent) {
    // Multiplying by 1000 and rounding: 25.00049 becomes 25000.49, rounds to 25000, and gives 25.
    return std::round(prosent * 1000) / 1000;
}

// The figures a settlement row keeps of its own, by the columns all settlement tables have.
TOppgjoerstall Oppgjoerstall(const TClientDataSet& ds) {
    const auto antall = [&](const char* felt) { return ds.FieldByName(felt).AsFloat(); };
    const auto beloep = [&](const char* felt) { return ds.FieldByName(felt).AsCurrency(); };
    // The payment means stay empty here; LesBetalingsmidler fills them afterwards.
    TOppgjoerstall t;
    t.Kunder = ds.FieldByName("ANTALLKUNDER").AsInteger();
    t.Returer = {antall("RETURANTALL"), beloep("RETURBELOEP")};
    t.Kanselleringer = {antall("KANSELERINGANTALL"), beloep("KANSELERINGBELOEP")};
    t.Treninger = {antall("TRENINGANTALL"), beloep("TRENINGBELOEP")};
    t.Rabatter = {antall("RABATTANTALL"), beloep("RABATTBELOEP")};
    t.Mva = beloep("MVABELOEP");
    return t;
}

// The payment means of the settlements read by sql, into each settlement by its ZNR.
void LesBetalingsmidler(TDataAccessLayer& lag, const char* sql, const std::vector<Variant>& periode,
                        const std::map<int, TOppgjoerstall*>& etterZnr) {
    // Column 0 is the ZNR, 1 the payment means, 2 the count and 3 the amount. Rows of a ZNR not in
    // the map are skipped, and rows for the same means are summed. The pointers point into
    // settlement vectors, which must not grow while this runs.
    for (auto ds = lag.OpenQueryParams(sql, periode); !ds->Eof(); ds->Next()) {
        const auto o = etterZnr.find(ds->Fields(0).AsInteger());
        if (o == etterZnr.end()) continue;
        o->second->Betalingsmidler[ds->Fields(1).AsInteger()] +=
            {ds->Fields(2).AsFloat(), ds->Fields(3).AsCurrency()};
    }
}

} // namespace

// Opens data access to the main and the sales database named by the environment.
TSaftUttrekk::TSaftUttrekk(const TMiljoe& miljoe)
    : miljoe_(miljoe), hoved_(miljoe.LagKlasse(miljoe.Databaser.Hoved)),
      salg_(miljoe.LagKlasse(miljoe.Databaser.Salg)) {}

TSaftUttrekk::~TSaftUttrekk() = default;

TSaftKodetabell TSaftUttrekk::LesKoder(std::vector<std::string>& advarsler) {
    std::unique_ptr<TClientDataSet> ds;
    try {
        ds = hoved_->OpenQuery(sql::kSaftkoder);
    } catch (const std::exception& e) {
        // A store the job's upgrade has not reached yet: the delivered defaults hold.
        advarsler.push_back(std::string("Tabellen SAFTKODE kan ikke leses (") + e.what() +
                            "); standardkodene brukes");
        return TSaftKodetabell::Standard();
    }
    // Each row adds one entry to the table from its four columns.
    TSaftKodetabell koder;
    for (; !ds->Eof(); ds->Next())
        koder.LeggTil(ds->Fields(0).AsString(), ds->Fields(1).AsInteger(),
                      {ds->Fields(2).AsString(), ds->Fields(3).AsString()});
    return koder;
}

TSaftGrunnlag TSaftUttrekk::LesGrunnlag(TDateTime fra, TDateTime til) {
    TSaftGrunnlag g;
    // Both ends are cut to whole dates; Til is included, since the windows below end at the day
    // after it.
    g.Fra = DateOf(fra);
    g.Til = DateOf(til);
    g.Laget = miljoe_.Naa();
    g.Programversjon = miljoe_.Programversjon;
    // The business-day rule's Timer() value, or 0 when no parameters are available.
    g.Doegnforskyvning =
        miljoe_.Parametere ? TSalgsdoegnregel::FraParametere(*miljoe_.Parametere).Timer() : 0;
    const TSaftKodetabell koder = LesKoder(g.Advarsler);

    // Stays 0 when there is no company row or when its BANKKONTONR is null.
    int64_t bankkonto = 0;
    auto firma = hoved_->OpenQuery(sql::kFirma);
    if (!firma->Eof()) {
        g.Firma.Orgnr = firma->FieldByName("FORETAKSNR").AsString();
        g.Firma.Navn = firma->FieldByName("JURIDISKNAVN").AsString();
        // The legal name, or the store name when the legal name is empty.
        if (g.Firma.Navn.empty()) g.Firma.Navn = firma->FieldByName("BUTIKKNAVN").AsString();
        if (!firma->FieldByName("BANKKONTONR").IsNull())
            bankkonto = firma->FieldByName("BANKKONTONR").AsInteger();
    }

    std::set<int> kontonr;
    for (auto ds = hoved_->OpenQuery(sql::kKontoer); !ds->Eof(); ds->Next()) {
        g.Kontoer.push_back({ds->Fields(0).AsInteger(), ds->Fields(1).AsString()});
        kontonr.insert(g.Kontoer.back().Nr);
    }
    // Every account an amount refers to stands in the ledger, named or not.
    const auto kjentKonto = [&](int nr) {
        if (kontonr.insert(nr).second) g.Kontoer.push_back({nr, "Konto " + std::to_string(nr)});
    };

    // Receipts of the period: from the start of Fra's business day to the start of the day after
    // Til.
    const std::vector<Variant> periode = Vindu(g.DagStart(g.Fra), g.DagStart(g.Til + 1));
    std::set<int> ansatte;
    for (auto ds = hoved_->OpenQuery(sql::kAnsatte); !ds->Eof(); ds->Next()) {
        g.Ansatte.push_back(
            {ds->Fields(0).AsInteger(), ds->Fields(1).AsString(), ds->Fields(2).AsString()});
        ansatte.insert(g.Ansatte.back().Nr);
    }
    // The per-cashier figures name every employee on a receipt; one the store does not
    // know is listed by number only.
    std::set<int> ansatteIPerioden;
    std::set<TBetalingstype> typer;
    // One pass over the period's receipts collects the employees on them and each (means, card
    // type) pair taken; a row with a null means adds no type.
    for (auto ds = salg_->OpenQueryParams(sql::kBongerIPerioden, periode); !ds->Eof(); ds->Next()) {
        ansatteIPerioden.insert(ds->Fields(0).AsInteger());
        if (!ds->Fields(1).IsNull())
            typer.insert({ds->Fields(1).AsInteger(), ds->Fields(2).AsInteger()});
    }
    // An employee on receipts but not in ANSATT is added without names and with a warning; number
    // 0 gets a text of its own.
    for (int nr : ansatteIPerioden) {
        if (!ansatte.insert(nr).second) continue;
        g.Ansatte.push_back({nr, "", ""});
        g.Advarsler.push_back(nr == 0 ? "Kvitteringer i perioden er uten ansatt (ANSATTNR); de "
                                        "står på ansatt 0 i tallene per kasserer"
                                      : "Ansatt " + std::to_string(nr) +
                                            " på kvitteringer i perioden finnes ikke i ANSATT");
    }
    // Sorted by number, because unknown employees were appended at the end.
    std::sort(g.Ansatte.begin(), g.Ansatte.end(),
              [](const TAnsatt& a, const TAnsatt& b) { return a.Nr < b.Nr; });

    std::set<int> pantgrupper;
    if (miljoe_.Parametere)
        for (const char* navn : {"VGRUTPANT", "VGRINNPANT"})
            if (miljoe_.Parametere->ParamExists(navn)) // 0: none named
                if (const int nr = miljoe_.Parametere->ReadInteger(navn); nr != 0)
                    pantgrupper.insert(nr);
    // Group ids are numeric strings here, and stoi throws on anything else. A group's standard
    // code depends on whether it is one of pantgrupper.
    const auto standard = [&](const std::string& id) {
        const int nr = std::stoi(id);
        return koder.Varegruppe(nr, pantgrupper.contains(nr));
    };

    // These four rates are listed even when nothing uses them; rates from articles and receipts
    // are added below.
    std::set<TMvaNoekkel> satser = {{0}, {12}, {15}, {25}};
    std::set<std::string> grupper;
    for (auto ds = hoved_->OpenQuery(sql::kVaregrupper); !ds->Eof(); ds->Next()) {
        TVaregruppe gruppe{
            std::to_string(ds->Fields(0).AsInteger()), ds->Fields(1).AsString(), {}, {}};
        gruppe.Standard = standard(gruppe.Id);
        if (!ds->Fields(2).IsNull()) {
            gruppe.Konto = ds->Fields(2).AsInteger();
            kjentKonto(*gruppe.Konto);
        }
        grupper.insert(gruppe.Id);
        g.Varegrupper.push_back(gruppe);
    }
    // A group that an article names but the group table lacks is added without a name or an
    // account.
    const auto kjentGruppe = [&](const std::string& id) {
        if (grupper.insert(id).second) g.Varegrupper.push_back({id, "", {}, standard(id)});
    };
    // The unknown group is always listed, since lines and articles without a group fall back to
    // it.
    kjentGruppe(kUkjentVaregruppe);
    for (auto ds = hoved_->OpenQuery(sql::kArtikler); !ds->Eof(); ds->Next()) {
        TArtikkel a{ds->Fields(0).AsInteger(), ds->Fields(1).AsString(),
                    ds->Fields(2).IsNull() ? kUkjentVaregruppe
                                           : std::to_string(ds->Fields(2).AsInteger())};
        kjentGruppe(a.Varegruppe);
        artikkelgruppe_[a.Nr] = a.Varegruppe;
        // Each article's rate joins the set. An article that the code table puts outside the VAT
        // act is remembered for LesRegisterdag and adds the 0 % rate flagged as outside the act.
        satser.insert({AvrundetSats(ds->Fields(3).AsFloat())});
        if (koder.UtenforMvaloven(a.Nr)) {
            utenforMvaloven_.insert(a.Nr);
            satser.insert({0, true});
        }
        g.Artikler.push_back(a);
    }

    // A means without an account takes kBankKontoTilBytte; MedButikkensBankkonto then gives the
    // account to use from that and the store's bank account, and the account is added to the
    // ledger.
    for (auto ds = hoved_->OpenQuery(sql::kBetalingsmidler); !ds->Eof(); ds->Next()) {
        const int64_t konto =
            ds->Fields(2).IsNull() ? kBankKontoTilBytte : ds->Fields(2).AsInteger();
        TBetalingsmiddel b{ds->Fields(0).AsInteger(), ds->Fields(1).AsString(),
                           Flagg(ds->Fields(3)),
                           static_cast<int>(MedButikkensBankkonto(konto, bankkonto))};
        kjentKonto(b.Konto);
        g.Betalingsmidler.push_back(b);
    }
    std::map<int, std::string> kort;
    for (auto ds = hoved_->OpenQuery(sql::kBankkort); !ds->Eof(); ds->Next())
        kort[ds->Fields(0).AsInteger()] = ds->Fields(1).AsString();
    // Every means is a payment type of its own; a card type taken with it is one more.
    for (const TBetalingsmiddel& b : g.Betalingsmidler)
        typer.insert({b.Nr, 0});
    // Throws when receipts use a means that is missing from BETALINGSMIDDEL. A card type is named
    // after its means: means "Kort" with an unnamed card type 7 gives "Kort korttype 7".
    for (const TBetalingstype& type : typer) {
        const TBetalingsmiddel* b = g.Betalingsmiddel(type.Betalingsmiddel);
        if (!b)
            throw Exception("Betalingsmiddel " + std::to_string(type.Betalingsmiddel) +
                            " er brukt på kvitteringer i perioden, men finnes ikke i "
                            "BETALINGSMIDDEL; SAF-T-filen skrives ikke");
        const auto k = kort.find(type.Korttype);
        const std::string kortnavn = k == kort.end() ? "" : k->second;
        std::string navn = b->Navn;
        if (type.Korttype != 0)
            navn +=
                " " + (kortnavn.empty() ? "korttype " + std::to_string(type.Korttype) : kortnavn);
        g.Betalingstyper.push_back(
            {type, navn, koder.Betalingstype(b->Nr, b->Navn, b->Kontant, type.Korttype, kortnavn)});
    }

    // Adds the rates met on the period's receipts; null rates are skipped.
    for (auto ds = salg_->OpenQueryParams(sql::kMvaSatser, periode); !ds->Eof(); ds->Next())
        if (!ds->Fields(0).IsNull()) satser.insert({AvrundetSats(ds->Fields(0).AsFloat())});
    g.MvaSatser.assign(satser.begin(), satser.end());

    std::map<int, TSalgssted> steder;
    for (auto ds = hoved_->OpenQuery(sql::kSalgssteder); !ds->Eof(); ds->Next()) {
        const int nr = ds->Fields(0).AsInteger();
        steder[nr] = {nr, ds->Fields(1).AsString(), {}, {}};
    }
    // First the registers with receipts in the period, then those with settlements, whose entry
    // replaces the first one.
    std::map<std::pair<int, int>, TKasse> kasser;
    for (auto ds = salg_->OpenQueryParams(sql::kKasser, periode); !ds->Eof(); ds->Next())
        kasser[{ds->Fields(0).AsInteger(), ds->Fields(1).AsInteger()}].Nr =
            ds->Fields(1).AsInteger();
    for (auto& [nokkel, kasse] : LesKasseoppgjoer(g))
        kasser[nokkel] = std::move(kasse);
    for (auto& [nokkel, kasse] : kasser) {
        // A sales point missing from its table is created here by number, with no name.
        TSalgssted& sted = steder[nokkel.first];
        sted.Nr = nokkel.first;
        kasse.Nr = nokkel.second;
        sted.Kasser.push_back(std::move(kasse));
    }
    // Map order gives sales points by number, and registers by number within each point.
    for (auto& [nr, sted] : steder) {
        sted.Kassesystem = koder.Kassesystem(nr);
        g.Salgssteder.push_back(std::move(sted));
    }
    LesKassereroppgjoer(g);
    // kjentKonto appended accounts out of order, so the accounts are sorted by number last.
    std::sort(g.Kontoer.begin(), g.Kontoer.end(),
              [](const TKonto& a, const TKonto& b) { return a.Nr < b.Nr; });
    return g;
}

// The registers' settlements of the period by (sales point, register), with the business
// day of each one's first settlement ever.
std::map<std::pair<int, int>, TKasse> TSaftUttrekk::LesKasseoppgjoer(const TSaftGrunnlag& g) {
    // Settlements by calendar date, from Fra through Til.
    const std::vector<Variant> dager = Vindu(g.Fra, g.Til + 1);
    std::map<std::pair<int, int>, TKasse> kasser;
    for (auto ds = hoved_->OpenQueryParams(sql::kKasseoppgjoer, dager); !ds->Eof(); ds->Next()) {
        TKasseoppgjoer o;
        o.Znr = ds->FieldByName("ZNR").AsInteger();
        o.Dag = DateOf(ds->FieldByName("OPPGJOERFORDATO").AsDateTime());
        if (!ds->FieldByName("OPPGJOERFORETATT").IsNull())
            o.Foretatt = ds->FieldByName("OPPGJOERFORETATT").AsDateTime();
        o.Nullsalg = ds->FieldByName("ANTALLNULLSALG").AsInteger();
        o.KorrSiste = {ds->FieldByName("KORRSISTEANTALL").AsFloat(),
                       ds->FieldByName("KORRSISTEBELOEP").AsCurrency()};
        o.KorrTidligere = {ds->FieldByName("KORRTIDLIGEREANTALL").AsFloat(),
                           ds->FieldByName("KORRTIDLIGEREBELOEP").AsCurrency()};
        o.Innbetalt = ds->FieldByName("INNBETALT").AsCurrency();
        o.Utbetalt = ds->FieldByName("UTBETALT").AsCurrency();
        o.Stall = Oppgjoerstall(*ds);
        TKasse& kasse = kasser[{ds->FieldByName("UTSALGSSTEDNR").AsInteger(),
                                ds->FieldByName("KASSENR").AsInteger()}];
        kasse.Oppgjoer.push_back(std::move(o));
    }
    // The pointers are taken after every settlement has been added, so the vectors no longer grow;
    // if a ZNR appears twice, only the later settlement keeps its pointer.
    std::map<int, TOppgjoerstall*> etterZnr;
    for (auto& [nokkel, kasse] : kasser)
        for (TKasseoppgjoer& o : kasse.Oppgjoer)
            etterZnr[o.Znr] = &o.Stall;
    LesBetalingsmidler(*hoved_, sql::kKasseoppgjoerBetalinger, dager, etterZnr);

    // The first settlement ever, kept only for registers that have settlements in the period.
    for (auto ds = hoved_->OpenQuery(sql::kFoersteKasseoppgjoer); !ds->Eof(); ds->Next()) {
        const auto k = kasser.find({ds->Fields(0).AsInteger(), ds->Fields(1).AsInteger()});
        if (k != kasser.end()) k->second.FoersteOppgjoersdag = DateOf(ds->Fields(2).AsDateTime());
    }
    return kasser;
}

// Works like LesKasseoppgjoer, for cashier settlements; the pointers are taken once the vector is
// complete.
void TSaftUttrekk::LesKassereroppgjoer(TSaftGrunnlag& g) {
    const std::vector<Variant> dager = Vindu(g.Fra, g.Til + 1);
    for (auto ds = hoved_->OpenQueryParams(sql::kKassereroppgjoer, dager); !ds->Eof(); ds->Next())
        g.Kassereroppgjoer.push_back({ds->FieldByName("ZNR").AsInteger(),
                                      DateOf(ds->FieldByName("OPPGJOERFORDATO").AsDateTime()),
                                      ds->FieldByName("ANSATTNR").AsInteger(), Oppgjoerstall(*ds)});
    std::map<int, TOppgjoerstall*> etterZnr;
    for (TKassereroppgjoer& o : g.Kassereroppgjoer)
        etterZnr[o.Znr] = &o.Stall;
    LesBetalingsmidler(*hoved_, sql::kKassereroppgjoerBetalinger, dager, etterZnr);
}

// Per (sales point, register), the totals of receipts before the start of Fra's business day:
// columns 2 and 3 form Total, and column 4, when not null, is the first receipt.
TGrandtotaler TSaftUttrekk::LesGrandtotaler(const TSaftGrunnlag& g) {
    TGrandtotaler totaler;
    for (auto ds = salg_->OpenQueryParams(
             sql::kGrandtotalFoer, std::vector<Variant>{Variant::FromDateTime(g.DagStart(g.Fra))});
         !ds->Eof(); ds->Next()) {
        TKassehistorikk& h = totaler[{ds->Fields(0).AsInteger(), ds->Fields(1).AsInteger()}];
        h.Total = {ds->Fields(2).AsCurrency(), ds->Fields(3).AsCurrency()};
        if (!ds->Fields(4).IsNull()) h.FoersteBong = ds->Fields(4).AsDateTime();
    }
    return totaler;
}

std::vector<TZBong> TSaftUttrekk::LesRegisterdag(const TSaftGrunnlag& g, int salgssted, int kasse,
                                                 TDateTime dag) {
    // The window runs from the start of this business day to the start of the next, followed by
    // the sales point and register parameters.
    std::vector<Variant> parametere = Vindu(g.DagStart(dag), g.DagStart(dag + 1));
    parametere.emplace_back(salgssted);
    parametere.emplace_back(kasse);

    std::vector<TZBong> bonger;
    std::map<int, size_t> indeks;
    auto linjer = salg_->OpenQueryParams(sql::kRegisterdagLinjer, parametere);
    // The field references are taken once and then read on each row as the cursor moves.
    const TField& bongId = linjer->FieldByName("BONGID");
    const TField& linjeId = linjer->FieldByName("BONGVAREID");
    const TField& varenr = linjer->FieldByName("VARENR");
    const TField& gruppe = linjer->FieldByName("VAREGRUPPENR");
    const TField& tid = linjer->FieldByName("DATOTID");
    const TField& ansatt = linjer->FieldByName("ANSATTNR");
    const TField& kansellert = linjer->FieldByName("FLGKANSELLERT");
    const TField& trening = linjer->FieldByName("FLGTRENING");
    const TField& rabatt = linjer->FieldByName("RABATTBELOEP");
    const TField& stk = linjer->FieldByName("STK");
    const TField& omsetning = linjer->FieldByName("OMSETNING");
    const TField& mva = linjer->FieldByName("MVABELOEP");
    const TField& mvaProsent = linjer->FieldByName("MVAPROSENT");
    const TField& linjerabatt = linjer->FieldByName("LINJERABATT");
    for (; !linjer->Eof(); linjer->Next()) {
        const int id = bongId.AsInteger();
        // A receipt's lines must come together in the result: a new BONGID starts a new receipt,
        // whose header comes from its first line. indeks keeps each receipt's position for the
        // payments.
        if (bonger.empty() || bonger.back().BongId != id) {
            TZBong bong;
            bong.BongId = id;
            bong.Tid = tid.AsDateTime();
            bong.Ansatt = ansatt.AsInteger();
            bong.Kansellert = Flagg(kansellert);
            bong.Trening = Flagg(trening);
            bong.Rabatt = rabatt.AsCurrency();
            indeks[id] = bonger.size();
            bonger.push_back(std::move(bong));
        }
        if (linjeId.IsNull()) continue; // a receipt without lines
        TZLinje l;
        // Article 0 when the line has no article.
        const int vare = varenr.IsNull() ? 0 : varenr.AsInteger();
        // The group comes from the line, else from the article as read by LesGrunnlag, else the
        // unknown group.
        if (!gruppe.IsNull()) {
            l.Varegruppe = std::to_string(gruppe.AsInteger());
        } else {
            const auto a = varenr.IsNull() ? artikkelgruppe_.end() : artikkelgruppe_.find(vare);
            l.Varegruppe = a == artikkelgruppe_.end() ? kUkjentVaregruppe : a->second;
        }
        l.Stk = stk.AsFloat();
        l.Omsetning = omsetning.AsCurrency();
        l.Mva = mva.AsCurrency();
        l.MvaProsent = AvrundetSats(mvaProsent.AsFloat());
        // A line is outside the VAT act only when its rate is 0 % and its article was flagged in
        // LesGrunnlag.
        l.UtenforMvaloven =
            l.MvaProsent == 0 && !varenr.IsNull() && utenforMvaloven_.contains(vare);
        l.Rabatt = linjerabatt.AsCurrency();
        bonger.back().Linjer.push_back(std::move(l));
    }
    // With no receipts, the payment query is skipped.
    if (bonger.empty()) return bonger;
    auto betalinger = salg_->OpenQueryParams(sql::kRegisterdagBetalinger, parametere);
    for (; !betalinger->Eof(); betalinger->Next()) {
        // Payments of a receipt that was not read are skipped; columns 1, 3 and 2 fill the payment
        // in that order.
        const auto i = indeks.find(betalinger->Fields(0).AsInteger());
        if (i == indeks.end()) continue;
        bonger[i->second].Betalinger.push_back({betalinger->Fields(1).AsInteger(),
                                                betalinger->Fields(3).AsInteger(),
                                                betalinger->Fields(2).AsCurrency()});
    }
    return bonger;
}

} // namespace sirko::saft
