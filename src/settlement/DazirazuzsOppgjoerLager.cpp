// The posting settlement store's statements and the day's transaction around them.
#include "DazirazuzsOppgjoerLager.h"

#include "DazirazuzsOppgjoerSQL.h"

#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "db/BaseDataAccessLayer.h"
#include "db/SQLConnection.h"
#include "services/Loggdm.h"

#include <cmath>
#include <map>
#include <set>

namespace sirko {

namespace {

// Every date and time parameter goes through here as a date-time variant, whole days and full
// timestamps alike.
Variant Dato(TDateTime value) {
    return Variant::FromDateTime(value);
}

// A business day's bounds for a statement's :FraDato and :TilDato.
std::vector<Variant> Vindu(const TSalgsdoegn& doegn) {
    // Start comes before Slutt because the list is passed by position, not matched by name as
    // VerdierEtterNavn does.
    return {Dato(doegn.Start), Dato(doegn.Slutt)};
}

template <typename T> Variant EllerNull(const std::optional<T>& value) {
    // An empty optional becomes a database null rather than a default value, so an absent sales
    // point, department, rate or text is stored as null.
    return value ? Variant(*value) : Variant::Null();
}

std::optional<int> LesHeltall(const TField& felt) {
    // Null stays distinct from 0, so the caller can choose between keeping null and falling back
    // to a value.
    if (felt.IsNull()) return std::nullopt;
    return felt.AsInteger();
}

std::optional<std::string> LesTekst(const TField& felt) {
    // Null stays distinct from an empty text.
    if (felt.IsNull()) return std::nullopt;
    return felt.AsString();
}

// A header field's text: the stored value as text, numbers with "." as decimal mark
// whatever the machine's regional settings (3.0 gives "3"), the first and last sale
// as date-times.
std::string FeltTekst(const TField& felt, int kode) {
    // A null field gives an empty text whatever its code, including the two sale-time codes.
    if (felt.IsNull()) return {};
    if (kode == kFeltkodeFoersteSalg || kode == kFeltkodeSisteSalg)
        return PosteringsfilDatoTid(felt.AsDateTime());
    const TFormatSettings punktum = TFormatSettings::Invariant();
    switch (felt.DataType()) {
    case TFieldType::ftFloat:
        return FloatToStr(felt.AsFloat(), punktum);
    case TFieldType::ftCurrency: {
        // The amount is written with four decimals and a "." mark, then trailing zeros are cut.
        // 12.5000 gives "12.5", and 3.0000 gives "3." and then "3". 10.0000 keeps its integer
        // zero, because the search stops at the ".".
        std::string tekst = felt.AsCurrency().ToString(4, '.');
        tekst.erase(tekst.find_last_not_of('0') + 1);
        if (tekst.back() == '.') tekst.pop_back();
        return tekst;
    }
    default:
        return felt.AsString();
    }
}

// One header field per column with a field code, row by row; a GLN carries the
// location code of its row's sales point.
void LesTilleggsfelter(TClientDataSet& rader, std::vector<TTilleggsfelt>& felter) {
    // This is looked up once per dataset. A query without UTSALGSSTEDNR, or a null in it, gives
    // the GLN the location code of sales point 0.
    const TField* utsalgssted = rader.FindField("UTSALGSSTEDNR");
    for (rader.First(); !rader.Eof(); rader.Next()) {
        for (int i = 0; i < rader.FieldCount(); ++i) {
            const TField& felt = rader.Fields(i);
            // Columns whose name Feltkode does not recognise are skipped, so a query may carry
            // helper columns.
            const std::optional<int> kode = Feltkode(felt.FieldName());
            if (!kode) continue;
            // Fields are appended in column order within row order, so their order in the output
            // follows the query.
            TTilleggsfelt tillegg{*kode, FeltTekst(felt, *kode), std::nullopt};
            if (*kode == kFeltkodeGln)
                tillegg.Lokasjon = Lokasjonskode(
                    utsalgssted && !utsalgssted->IsNull() ? utsalgssted->AsInteger() : 0);
            felter.push_back(std::move(tillegg));
        }
    }
}

// A line of the posting data or of the store; empty accounts and amounts read as 0.
TPosteringslinje LesLinje(TClientDataSet& rader) {
    TPosteringslinje linje;
    linje.Dato = rader.FieldByName("DATO").AsDateTime();
    linje.UtsalgsstedNr = LesHeltall(rader.FieldByName("UTSALGSSTEDNR"));
    linje.AvdelingsNr = LesHeltall(rader.FieldByName("AVDELINGSNR"));
    // The accounts fall back to 0, while the sales point and department keep null when empty.
    linje.DebetKontoNr = LesHeltall(rader.FieldByName("DEBETKONTONR")).value_or(0);
    linje.DebetBeloep = rader.FieldByName("DEBETBELOEP").AsCurrency();
    linje.KreditKontoNr = LesHeltall(rader.FieldByName("KREDITKONTONR")).value_or(0);
    linje.KreditBeloep = rader.FieldByName("KREDITBELOEP").AsCurrency();
    const TField& mva = rader.FieldByName("MVAPROSENT");
    // A null rate leaves MvaProsent unset, so it is later stored as null through EllerNull.
    if (!mva.IsNull()) linje.MvaProsent = mva.AsCurrency();
    linje.FriTekst1 = LesTekst(rader.FieldByName("FRITEKST1"));
    linje.FriTekst2 = LesTekst(rader.FieldByName("FRITEKST2"));
    linje.FriTekst3 = LesTekst(rader.FieldByName("FRITEKST3"));
    return linje;
}

} // namespace

std::string Feilmelding(std::string_view moenster, TDateTime dag, const std::exception& e) {
    // The pattern's first %s gets the day as a date text and the second gets the exception's
    // message.
    return Format(moenster, {DateToStr(dag), e.what()});
}

std::vector<TPosteringslinje> LesPosteringslinjer(const TClientDataSet& data) {
    std::vector<TPosteringslinje> linjer;
    // A copy keeps the caller's cursor where it was.
    TClientDataSet rader;
    rader.CopyFrom(data);
    // The reserve is only a size hint; rows skipped below leave it partly unused.
    linjer.reserve(rader.RecordCount());
    const TField& debetBeloep = rader.FieldByName("DEBETBELOEP");
    const TField& kreditBeloep = rader.FieldByName("KREDITBELOEP");
    for (rader.First(); !rader.Eof(); rader.Next()) {
        // A row is skipped only when both amounts are null. A row with one amount set is kept.
        if (debetBeloep.IsNull() && kreditBeloep.IsNull()) continue;
        TPosteringslinje linje = LesLinje(rader);
        linjer.push_back(std::move(linje));
    }
    return linjer;
}

// Two data layers are used: hovedlag_ for the settlement tables and salgslag_ for the receipt
// queries. The day rule factory is not called here, only on the first need in Salgsdoegn.
TDazirazuzsOppgjoerLager::TDazirazuzsOppgjoerLager(TDataAccessLayer& hovedlag,
                                                   TDataAccessLayer& salgslag, TLogg& logg,
                                                   std::function<TSalgsdoegnregel()> doegnregel,
                                                   std::function<TDateTime()> klokke)
    : hovedlag_(hovedlag), salgslag_(salgslag), logg_(logg), doegnregel_(std::move(doegnregel)),
      klokke_(std::move(klokke)) {}

TSalgsdoegn TDazirazuzsOppgjoerLager::Salgsdoegn(TDateTime dag) {
    // The rule is built on the first call and cached in regel_ for the object's lifetime. A later
    // change in what doegnregel_ would return is not seen.
    if (!regel_) regel_ = doegnregel_();
    return regel_->Doegn(dag);
}

TDagsresultat TDazirazuzsOppgjoerLager::SkrivDag(const TDagsoppgjoer& dag) {
    // Only the date part is used, so a time in dag.Dag cannot split one day into two settlements.
    const TDateTime d = DateOf(dag.Dag);
    try {
        // Taken before the number is allocated, so that two runs never share a ZNR.
        auto transaksjon = hovedlag_.BeginDatabaseTransaction();
        TDagsresultat resultat;
        // The replaced settlement is marked deleted inside the same transaction as its successor,
        // so the two are committed together or not at all.
        if (dag.Erstatter) MarkerSlettet(*dag.Erstatter);
        resultat.Znr = OpprettOppgjoer(d);
        // LagreGenFelt is optional. When it is absent, the day counts as having no generic fields.
        const bool harSalg = dag.LagreGenFelt && dag.LagreGenFelt(resultat.Znr);
        const bool harLinjer = LagreLinjer(resultat.Znr, dag.Linjer);
        // The rounding runs before approval, so the balance that GodkjennDazirazuzsOppgjoer reads
        // already includes any rounding line.
        SjekkOreavrunding(resultat.Znr, d, dag.Toleranse);
        if (harSalg || harLinjer) {
            resultat.Godkjent = GodkjennDazirazuzsOppgjoer(
                resultat.Znr, dag.Tving, dag.VerifiserTall, dag.TallErGodkjent, resultat.Meldinger);
        } else {
            // A day with neither generic fields nor lines has its header removed again within the
            // transaction and is reported as Znr -1, without any approval attempt.
            SlettOppgjoer(resultat.Znr);
            resultat.Znr = -1;
        }
        // Only here does anything of the day become permanent. A throw before this leaves the
        // transaction uncommitted.
        transaksjon->Commit();
        return resultat;
    } catch (const std::exception& e) {
        // Rolled back by now: what the day logged meanwhile is written, before the error
        // that ended it.
        logg_.Flush();
        throw Exception(Feilmelding(
            "Klarte ikke å opprette konteringsoppgjør for %s.\r\nFeilmelding: %s", d, e));
    }
}

int TDazirazuzsOppgjoerLager::FinnUgodkjentOppgjoer(TDateTime dag) {
    // Only the first column of the first row is used. An empty result or a null number gives -1,
    // the same value SkrivDag uses for "no settlement".
    auto ds = hovedlag_.OpenQueryParams(sql::kFinnUgodkjentOppgjoer, {{Dato(dag)}});
    if (ds->IsEmpty() || ds->Fields(0).IsNull()) return -1;
    return ds->Fields(0).AsInteger();
}

int TDazirazuzsOppgjoerLager::OpprettOppgjoer(TDateTime dag) {
    // A new number is the highest plus one: only the write lock of a real transaction
    // keeps two runs from taking the same.
    if (!hovedlag_.InTransaction())
        throw Exception("Konteringsoppgjør opprettes bare i en databasetransaksjon");
    try {
        // An unapproved settlement of the same day is reused rather than duplicated. It keeps its
        // ZNR, while its stamps and sale bounds are refreshed and its lines and generic fields are
        // emptied.
        const int eksisterende = FinnUgodkjentOppgjoer(dag);

        // When the business day has no receipts, or a bound is null, that bound stays at the day
        // itself.
        TDateTime foersteSalg = dag, sisteSalg = dag;
        try {
            auto spenn = salgslag_.OpenQueryParams(sql::kBongSpenn, Vindu(Salgsdoegn(dag)));
            if (!spenn->Fields(0).IsNull()) foersteSalg = spenn->Fields(0).AsDateTime();
            if (!spenn->Fields(1).IsNull()) sisteSalg = spenn->Fields(1).AsDateTime();
        } catch (const std::exception& e) {
            throw Exception(
                Feilmelding("Kunne ikke finne bonger for %s #13#10 Feilmelding: %s", dag, e));
        }

        const TDateTime naa = Naa();
        if (eksisterende != -1) {
            // Only the creation stamp and the sale bounds change. OPPGJOERFORDATO, VIRKSOMHETSID
            // and OPPRETTET keep their first values.
            hovedlag_.ExecSQLParams(
                sql::kGjenbruktHode,
                VerdierEtterNavn(sql::kGjenbruktHode, {{"OPPGJOERFORETATT", Dato(naa)},
                                                       {"FOERSTESALG", Dato(foersteSalg)},
                                                       {"SISTESALG", Dato(sisteSalg)},
                                                       {"ZNR", eksisterende}}));
            hovedlag_.ExecSQLParams(sql::kSlettLinjer, {{eksisterende}});
            hovedlag_.ExecSQLParams(sql::kSlettGenFelt, {{eksisterende}});
            return eksisterende;
        }

        // The number is the highest stored plus one, or 1 in an empty store. A highest of 41 gives
        // 42.
        int znr = 1;
        try {
            auto stoerste = hovedlag_.OpenQuery(sql::kStoersteZnr);
            if (!stoerste->IsEmpty() && !stoerste->Fields(0).IsNull())
                znr = stoerste->Fields(0).AsInteger() + 1;
        } catch (const std::exception& e) {
            throw Exception(Feilmelding(
                "Kunne ikke opprette Dazirazuzsoppgjør ZNR for %s \r\n Feilmelding: %s", dag, e));
        }

        // When the setup query has no row, the value is passed on unset rather than throwing.
        Variant virksomhetsId;
        try {
            auto oppsett = hovedlag_.OpenQuery(sql::kVirksomhetsId);
            if (!oppsett->IsEmpty()) virksomhetsId = oppsett->Fields(0).AsVariant();
        } catch (const std::exception& e) {
            throw Exception(Format("Kunne ikke finne Virksomhets ID i systemoppsettet! \r\n "
                                   "Feilmelding: %s",
                                   {e.what()}));
        }

        hovedlag_.ExecSQLParams(
            sql::kNyttHode, VerdierEtterNavn(sql::kNyttHode, {{"ZNR", znr},
                                                              {"OPPGJOERFORETATT", Dato(naa)},
                                                              {"OPPGJOERFORDATO", Dato(dag)},
                                                              {"FOERSTESALG", Dato(foersteSalg)},
                                                              {"SISTESALG", Dato(sisteSalg)},
                                                              {"VIRKSOMHETSID", virksomhetsId},
                                                              {"OPPRETTET", Dato(naa)}}));
        return znr;
    } catch (const std::exception& e) {
        throw Exception(Feilmelding(
            "Kunne ikke opprette Dazirazuzsoppgjør ZNR for %s \r\n Feilmelding: %s", dag, e));
    }
}

void TDazirazuzsOppgjoerLager::SlettOppgjoer(int znr) {
    // Lines and generic fields first: not every store removes them with the header.
    hovedlag_.ExecSQLParams(sql::kSlettLinjer, {{znr}});
    hovedlag_.ExecSQLParams(sql::kSlettGenFelt, {{znr}});
    hovedlag_.ExecSQLParams(sql::kSlettHode, {{znr}});
}

bool TDazirazuzsOppgjoerLager::LagreLinjer(int znr, const std::vector<TPosteringslinje>& linjer) {
    // Each line is a separate insert. The first failure stops the loop, and its message names that
    // line's date, not the settlement's day.
    for (const TPosteringslinje& linje : linjer) {
        try {
            // Amounts are rounded to whole øre when stored. A missing account is stored as 0,
            // while a missing sales point or department is stored as null.
            hovedlag_.ExecSQLParams(
                sql::kNyLinje,
                VerdierEtterNavn(sql::kNyLinje, {{"ZNR", znr},
                                                 {"DATO", Dato(linje.Dato)},
                                                 {"UTSALGSSTEDNR", EllerNull(linje.UtsalgsstedNr)},
                                                 {"AVDELINGSNR", EllerNull(linje.AvdelingsNr)},
                                                 {"DEBETKONTONR", linje.DebetKontoNr},
                                                 {"DEBETBELOEP", linje.DebetBeloep.RoundToOere()},
                                                 {"KREDITKONTONR", linje.KreditKontoNr},
                                                 {"KREDITBELOEP", linje.KreditBeloep.RoundToOere()},
                                                 {"MVAPROSENT", EllerNull(linje.MvaProsent)},
                                                 {"FRITEKST1", EllerNull(linje.FriTekst1)},
                                                 {"FRITEKST2", EllerNull(linje.FriTekst2)},
                                                 {"FRITEKST3", EllerNull(linje.FriTekst3)}}));
        } catch (const std::exception& e) {
            throw Exception(Feilmelding(
                "Klarte ikke å opprette konteringsoppgjørslinjene for %s \r\n Feilmelding: %s",
                linje.Dato, e));
        }
    }
    // This reports whether lines were given at all, and SkrivDag uses it to keep or delete the
    // day.
    return !linjer.empty();
}

// When the settlement as a whole does not balance, each sales point's totals are judged by
// VurderOreavrunding. Points without a difference are skipped, a difference beyond the tolerance
// is only logged, and a small one is booked on kOreavrundingKonto.
void TDazirazuzsOppgjoerLager::SjekkOreavrunding(int znr, TDateTime dag, Currency toleranse) {
    logg_.LogInfo(kModulKontering, "Zuridirad.exe: SjekkOreavrunding");
    auto totalt = hovedlag_.OpenQueryParams(sql::kSummer, {{znr}});
    // Only the overall totals decide whether anything happens. If sales points are off by opposite
    // amounts that cancel out, no rounding line is written for any of them.
    if (totalt->FieldByName("DEBETBELOEP").AsCurrency() ==
        totalt->FieldByName("KREDITBELOEP").AsCurrency()) {
        logg_.LogInfo(kModulKontering, "Zuridirad.exe: SjekkOreavrunding, ingen differanse");
        return;
    }

    auto summer = hovedlag_.OpenQueryParams(sql::kSummerPerUtsalgssted, {{znr}});
    for (summer->First(); !summer->Eof(); summer->Next()) {
        const int nr = summer->FieldByName("UTSALGSSTEDNR").AsInteger();
        const Currency debet = summer->FieldByName("DEBETBELOEP").AsCurrency();
        const Currency kredit = summer->FieldByName("KREDITBELOEP").AsCurrency();
        // The first judgement takes no earlier rounding line, so for a new line it gives the full
        // amount that is needed.
        const TOreavrunding uten = VurderOreavrunding(debet, kredit, std::nullopt, toleranse);
        const std::string hvor =
            BeloepSomLoggtekst(uten.Differanse) + " på utsalgsstednr " + std::to_string(nr);
        if (uten.Art == TAvrundingArt::IngenDifferanse) continue;
        if (uten.Art == TAvrundingArt::ForStorDifferanse) {
            logg_.LogInfo(kModulKontering,
                          "Zuridirad.exe: SjekkOreavrunding, for stor differanse " + hvor);
            continue;
        }
        logg_.LogInfo(kModulKontering, "Zuridirad.exe: SjekkOreavrunding, differanse " + hvor);

        auto linje = hovedlag_.OpenQueryParams(
            sql::kAvrundingslinje,
            VerdierEtterNavn(
                sql::kAvrundingslinje,
                {{"KREDITKONTONR", kOreavrundingKonto}, {"ZNR", znr}, {"UTSALGSSTEDNR", nr}}));
        // Without an existing rounding line for this sales point, a fresh credit line gets the
        // amount from the first judgement, dated on the settlement's day.
        if (linje->IsEmpty()) {
            logg_.LogInfo(kModulKontering, "Zuridirad.exe: SjekkOreavrunding, oppretter rad");
            // A credit line on the rounding account, on no department and no VAT rate.
            hovedlag_.ExecSQLParams(
                sql::kNyLinje,
                VerdierEtterNavn(sql::kNyLinje, {{"ZNR", znr},
                                                 {"DATO", Dato(dag)},
                                                 {"UTSALGSSTEDNR", nr},
                                                 {"AVDELINGSNR", Variant::Null()},
                                                 {"DEBETKONTONR", Variant::Null()},
                                                 {"DEBETBELOEP", Variant::Null()},
                                                 {"KREDITKONTONR", kOreavrundingKonto},
                                                 {"KREDITBELOEP", uten.NyttBeloep},
                                                 {"MVAPROSENT", Variant::Null()},
                                                 {"FRITEKST1", Variant::Null()},
                                                 {"FRITEKST2", Variant::Null()},
                                                 {"FRITEKST3", Variant::Null()}}));
            continue;
        }
        const Currency tidligere = linje->FieldByName("KREDITBELOEP").AsCurrency();
        // When a line already exists, the judgement is redone with its stored credit as the
        // earlier amount, and the line is updated in place rather than a second line being added.
        const TOreavrunding med = VurderOreavrunding(debet, kredit, tidligere, toleranse);
        logg_.LogInfo(kModulKontering, "Zuridirad.exe: SjekkOreavrunding, oppdaterer rad, "
                                       "tidligere verdi " +
                                           BeloepSomLoggtekst(tidligere));
        hovedlag_.ExecSQLParams(
            sql::kOppdaterAvrunding,
            VerdierEtterNavn(sql::kOppdaterAvrunding,
                             {{"KREDITBELOEP", med.NyttBeloep},
                              {"DAZIRAZUZSOPPGJOERLINJEID",
                               linje->FieldByName("DAZIRAZUZSOPPGJOERLINJEID").AsInteger()}}));
    }
}

// This reads the settlement's debit and credit sums and its date, lets VurderGodkjenning pick an
// outcome, and either stamps the approval or adds a message to meldinger and returns false. Only
// the Godkjent outcome writes to the store.
bool TDazirazuzsOppgjoerLager::GodkjennDazirazuzsOppgjoer(
    int znr, bool tving, bool verifiserTall,
    const std::function<bool(TDateTime dag)>& tallErGodkjent, std::vector<std::string>& meldinger) {
    logg_.LogInfo(kModulKontering, "Zuridirad.exe: GodkjennDazirazuzsOppgjoer");
    auto ds = hovedlag_.OpenQueryParams(sql::kGodkjenningssummer, {{znr}});
    std::optional<TOppgjoerSummer> summer;
    // This stays 0 when the settlement has no row, and tallOk would then pass that 0 on.
    TDateTime dag = 0;
    if (!ds->IsEmpty()) {
        summer = TOppgjoerSummer{ds->FieldByName("DEBETBELOEP").AsCurrency(),
                                 ds->FieldByName("KREDITBELOEP").AsCurrency()};
        dag = ds->FieldByName("OPPGJOERFORDATO").AsDateTime();
    }
    // The lambda throws when it is invoked without a figures check, rather than reporting the
    // figures as matching.
    const auto tallOk = [&] {
        if (!tallErGodkjent) throw Exception("Godkjenning med tallkontroll mangler tallkontrollen");
        return tallErGodkjent(dag);
    };
    const std::string nr = std::to_string(znr);
    switch (VurderGodkjenning(summer, tving, verifiserTall, tallOk)) {
    case TGodkjenningsutfall::FinnesIkke:
        meldinger.push_back(
            Format("Fant ikke ZNR %s, konteringsoppgjøret kunne ikke godkjennes", {nr}));
        return false;
    case TGodkjenningsutfall::IkkeBalanse: {
        const std::string tekst = Format(
            "Beløp for kredit og debet går ikke i balanse i konteringsoppgjør znr %s.", {nr});
        logg_.LogWarning(kModulKontering, tekst);
        meldinger.push_back(tekst);
        return false;
    }
    case TGodkjenningsutfall::TallAvviker: {
        const std::string tekst = Format("Datasammenstilling mellom bong og oppgjør går ikke i "
                                         "balanse i konteringsoppgjør znr %s.",
                                         {nr});
        logg_.LogWarning(kModulKontering, tekst);
        meldinger.push_back(tekst);
        return false;
    }
    case TGodkjenningsutfall::Godkjent:
        hovedlag_.ExecSQLParams(
            sql::kGodkjenn,
            VerdierEtterNavn(sql::kGodkjenn, {{"DATO", Dato(Naa())}, {"ZNR", znr}}));
        return true;
    }
    // This is reached only for an outcome value that is none of the four handled above.
    return false;
}

std::optional<TLevendeOppgjoer> TDazirazuzsOppgjoerLager::LevendeOppgjoer(TDateTime dag) {
    // Only the first row the query returns is used. A null GODKJENT gives false and a zero
    // approval time.
    auto ds = hovedlag_.OpenQueryParams(sql::kOppgjoerForDato, {{Dato(dag)}});
    if (ds->IsEmpty()) return std::nullopt;
    const TField& godkjent = ds->FieldByName("GODKJENT");
    return TLevendeOppgjoer{ds->FieldByName("ZNR").AsInteger(), !godkjent.IsNull(),
                            godkjent.IsNull() ? 0 : godkjent.AsDateTime()};
}

std::optional<TDateTime> TDazirazuzsOppgjoerLager::Eksportert(int znr) {
    auto ds = hovedlag_.OpenQueryParams(sql::kEksportert, {{znr}});
    if (ds->IsEmpty() || ds->Fields(0).IsNull()) return std::nullopt;
    return ds->Fields(0).AsDateTime();
}

std::optional<TDateTime> TDazirazuzsOppgjoerLager::SisteKildeendring(TDateTime dag) {
    auto ds = hovedlag_.OpenQueryParams(sql::kSisteKildeendring,
                                        {{Dato(dag), Dato(dag + 1), Dato(dag), Dato(dag + 1)}});
    if (ds->IsEmpty() || ds->Fields(0).IsNull()) return std::nullopt;
    return ds->Fields(0).AsDateTime();
}

std::vector<int> TDazirazuzsOppgjoerLager::UgodkjenteForDato(TDateTime dag) {
    std::vector<int> znr;
    auto ds = hovedlag_.OpenQueryParams(sql::kUgodkjenteForDato, {{Dato(dag)}});
    for (ds->First(); !ds->Eof(); ds->Next())
        znr.push_back(ds->FieldByName("ZNR").AsInteger());
    return znr;
}

std::vector<TDateTime> TDazirazuzsOppgjoerLager::UferdigeDager(TDateTime fra) {
    std::vector<TDateTime> dager;
    auto ds = hovedlag_.OpenQueryParams(sql::kUferdigeOppgjoer, {{Dato(fra)}});
    // The query's rows are filtered again here, so only those that are neither approved nor
    // exported count. Each row gives the date part of its day.
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName("GODKJENT").IsNull() && ds->FieldByName("XMLGENERERT").IsNull())
            dager.push_back(DateOf(ds->FieldByName("OPPGJOERFORDATO").AsDateTime()));
    return dager;
}

std::vector<TDateTime> TDazirazuzsOppgjoerLager::OppgjorteDager(TDateTime fra) {
    std::vector<TDateTime> dager;
    auto ds = hovedlag_.OpenQueryParams(sql::kOppgjorteDager, {{Dato(fra)}});
    for (ds->First(); !ds->Eof(); ds->Next())
        dager.push_back(DateOf(ds->Fields(0).AsDateTime()));
    return dager;
}

std::vector<TUsendtOppgjoer> TDazirazuzsOppgjoerLager::Usendte(TDateTime maksdato) {
    std::vector<TUsendtOppgjoer> usendte;
    auto ds = hovedlag_.OpenQueryParams(sql::kUsendteOppgjoer, {{Dato(maksdato)}});
    // The third value is true when the settlement has an approval stamp.
    for (ds->First(); !ds->Eof(); ds->Next())
        usendte.push_back({ds->FieldByName("ZNR").AsInteger(),
                           ds->FieldByName("OPPGJOERFORDATO").AsDateTime(),
                           !ds->FieldByName("GODKJENT").IsNull()});
    return usendte;
}

std::vector<std::pair<int, TDateTime>> TDazirazuzsOppgjoerLager::GodkjenteUeksporterte() {
    std::vector<std::pair<int, TDateTime>> oppgjoer;
    auto rader = hovedlag_.OpenQuery(sql::kGodkjenteUeksporterte);
    for (rader->First(); !rader->Eof(); rader->Next())
        oppgjoer.emplace_back(rader->Fields(0).AsInteger(), rader->Fields(1).AsDateTime());
    return oppgjoer;
}

void TDazirazuzsOppgjoerLager::MarkerEksportert(int znr, TDateTime tidspunkt) {
    // The single settlement is wrapped as a one-element list for the overload below, with no
    // accounting files.
    MarkerEksportert({TEksportertOppgjoer{znr, tidspunkt, 0, {}}});
}

void TDazirazuzsOppgjoerLager::MarkerEksportert(const std::vector<TEksportertOppgjoer>& oppgjoer) {
    if (oppgjoer.empty()) return;
    // The stamp says the posting file is written and may go to accounting: a real
    // transaction, so it is on the disk before the files are shipped (a lost stamp
    // would write and ship them again).
    std::unique_ptr<TDatabaseTransaction> transaksjon;
    // A caller's open transaction is joined rather than nested, and the stamp then becomes durable
    // with that caller's commit, not here.
    if (!hovedlag_.InTransaction()) transaksjon = hovedlag_.BeginDatabaseTransaction();
    for (const TEksportertOppgjoer& o : oppgjoer) {
        // A settlement without NyttStempel can still record new files while its earlier export
        // stamp is left alone.
        if (o.NyttStempel)
            hovedlag_.ExecSQLParams(
                sql::kMarkerEksportert,
                VerdierEtterNavn(sql::kMarkerEksportert,
                                 {{"DATO", Dato(o.Tidspunkt)}, {"ZNR", o.Znr}}));
        for (const TRegnskapsfil& fil : o.Filer)
            hovedlag_.ExecSQLParams(
                sql::kNyRegnskapsfil,
                VerdierEtterNavn(
                    sql::kNyRegnskapsfil,
                    {{"FILNAVN", fil.Navn},
                     {"ZNR", fil.Znr},
                     {"REVERSERER", fil.Reverserer ? Variant(*fil.Reverserer) : Variant::Null()},
                     {"OPPGJOERFORDATO", Dato(DateOf(o.Dag))},
                     {"SKREVET", Dato(o.Tidspunkt)}}));
    }
    if (transaksjon) transaksjon->Commit();
}

// This collects the day's accounting files from the history, the settlements marked deleted, and
// which settlements were asked to reverse which. It then adds entries for exported settlements
// that have no history, so each exported settlement of the day shows up in Filer.
TDagensRegnskap TDazirazuzsOppgjoerLager::DagensRegnskap(TDateTime dag) {
    TDagensRegnskap regnskap;
    const Variant d = Dato(DateOf(dag));
    auto filer = hovedlag_.OpenQueryParams(sql::kDagensRegnskapsfiler, {{d}});
    for (filer->First(); !filer->Eof(); filer->Next()) {
        TRegnskapsfil fil;
        fil.Navn = filer->FieldByName("FILNAVN").AsString();
        fil.Znr = filer->FieldByName("ZNR").AsInteger();
        if (!filer->FieldByName("REVERSERER").IsNull())
            fil.Reverserer = filer->FieldByName("REVERSERER").AsInteger();
        fil.Sendt = !filer->FieldByName("SENDT").IsNull();
        regnskap.Filer.push_back(std::move(fil));
    }
    std::set<int> medHistorikk, eksportert;
    for (const TRegnskapsfil& fil : regnskap.Filer)
        medHistorikk.insert(fil.Znr);
    auto oppgjoer = hovedlag_.OpenQueryParams(sql::kDagensOppgjoer, {{d}});
    for (oppgjoer->First(); !oppgjoer->Eof(); oppgjoer->Next()) {
        const int znr = oppgjoer->FieldByName("ZNR").AsInteger();
        if (!oppgjoer->FieldByName("SLETTET").IsNull()) regnskap.Slettede.insert(znr);
        if (!oppgjoer->FieldByName("XMLGENERERT").IsNull()) eksportert.insert(znr);
    }
    std::multimap<int, int> valgPerErstatter;
    auto valg =
        hovedlag_.OpenQueryParams(sql::kDagensReverseringsvalg,
                                  VerdierEtterNavn(sql::kDagensReverseringsvalg,
                                                   {{"FELTNR", kGenFeltReverser}, {"DATO", d}}));
    for (valg->First(); !valg->Eof(); valg->Next()) {
        if (valg->FieldByName("VERDI1").IsNull()) continue;
        // VERDI1 holds the replaced ZNR as a float, and it is rounded, not truncated: 41.9999
        // gives 42, not 41.
        const int erstattet = static_cast<int>(std::lround(valg->FieldByName("VERDI1").AsFloat()));
        regnskap.SkalReverseres.insert(erstattet);
        valgPerErstatter.emplace(valg->FieldByName("ZNR").AsInteger(), erstattet);
    }
    // Exported before the history was kept: its file reached the ledger, and a reversal
    // it was asked for went just before it.
    for (int znr : eksportert) {
        if (medHistorikk.count(znr)) continue;
        const auto [fra, til] = valgPerErstatter.equal_range(znr);
        for (auto v = fra; v != til; ++v)
            regnskap.Filer.push_back({"", znr, v->second, true});
        regnskap.Filer.push_back({"", znr, std::nullopt, true});
    }
    return regnskap;
}

std::vector<TUsendtRegnskapsfil> TDazirazuzsOppgjoerLager::UsendteRegnskapsfiler() {
    std::vector<TUsendtRegnskapsfil> usendte;
    auto ds = hovedlag_.OpenQuery(sql::kUsendteRegnskapsfiler);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TUsendtRegnskapsfil u;
        u.Fil.Navn = ds->FieldByName("FILNAVN").AsString();
        u.Fil.Znr = ds->FieldByName("ZNR").AsInteger();
        if (!ds->FieldByName("REVERSERER").IsNull())
            u.Fil.Reverserer = ds->FieldByName("REVERSERER").AsInteger();
        u.Dag = DateOf(ds->FieldByName("OPPGJOERFORDATO").AsDateTime());
        // A settlement gone altogether counts as replaced: nothing of it may ship.
        u.OppgjoerSlettet =
            !ds->FieldByName("SLETTET").IsNull() || ds->FieldByName("FINNES").IsNull();
        usendte.push_back(std::move(u));
    }
    return usendte;
}

std::vector<TDateTime> TDazirazuzsOppgjoerLager::DagerMedUreversertErstattet() {
    std::vector<TDateTime> dager;
    auto ds = hovedlag_.OpenQuery(sql::kDagerMedUreversertErstattet);
    for (ds->First(); !ds->Eof(); ds->Next())
        dager.push_back(DateOf(ds->Fields(0).AsDateTime()));
    return dager;
}

void TDazirazuzsOppgjoerLager::MarkerSendt(const std::vector<std::string>& filnavn,
                                           TDateTime tidspunkt) {
    if (filnavn.empty()) return;
    std::unique_ptr<TDatabaseTransaction> transaksjon;
    // Like MarkerEksportert, this joins a caller's open transaction, and commits only the one it
    // opened itself.
    if (!hovedlag_.InTransaction()) transaksjon = hovedlag_.BeginDatabaseTransaction();
    // Rows are matched by file name, so a name stored twice has both rows stamped.
    for (const std::string& navn : filnavn)
        hovedlag_.ExecSQLParams(sql::kRegnskapsfilSendt,
                                VerdierEtterNavn(sql::kRegnskapsfilSendt,
                                                 {{"SENDT", Dato(tidspunkt)}, {"FILNAVN", navn}}));
    if (transaksjon) transaksjon->Commit();
}

std::optional<TKassetall> TDazirazuzsOppgjoerLager::KontertKassetall(int znr) {
    auto ds = hovedlag_.OpenQueryParams(
        sql::kKontertKassetall,
        VerdierEtterNavn(sql::kKontertKassetall, {{"ZNR", znr},
                                                  {"FORVENTET", kGenFeltKontertForventet},
                                                  {"TALT", kGenFeltKontertTalt}}));
    // nullopt comes only from a query with no rows. Rows that are all skipped below give an empty
    // map instead.
    if (ds->IsEmpty()) return std::nullopt;
    TKassetall tall;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // FELTDATA1 holds the payment number as text, and rows where it is not an integer are
        // skipped.
        const auto nr = TryStrToInt(ds->FieldByName("FELTDATA1").AsString());
        if (!nr) continue;
        // A null VERDI1 gives a zero amount. FELTNR picks expected or counted, and any number
        // other than the expected one counts as counted.
        const Currency beloep = ds->FieldByName("VERDI1").IsNull()
                                    ? Currency()
                                    : Currency::FromDouble(ds->FieldByName("VERDI1").AsFloat());
        TBetalingsmiddeltall& t = tall[static_cast<int>(*nr)];
        (ds->FieldByName("FELTNR").AsInteger() == kGenFeltKontertForventet ? t.Forventet : t.Talt) =
            beloep;
    }
    return tall;
}

std::string TDazirazuzsOppgjoerLager::MeldtEndring(int znr) {
    auto ds = hovedlag_.OpenQueryParams(
        sql::kMeldtEndring,
        VerdierEtterNavn(sql::kMeldtEndring, {{"ZNR", znr}, {"FELTNR", kGenFeltMeldtEndring}}));
    // This gives an empty text both when nothing is recorded and when the recorded text is empty.
    return ds->IsEmpty() ? "" : ds->Fields(0).AsString();
}

void TDazirazuzsOppgjoerLager::SlettMeldtEndring(int znr) {
    hovedlag_.ExecSQLParams(sql::kSlettMeldtEndring,
                            VerdierEtterNavn(sql::kSlettMeldtEndring,
                                             {{"ZNR", znr}, {"FELTNR", kGenFeltMeldtEndring}}));
}

std::optional<TOppgjoerstatus> TDazirazuzsOppgjoerLager::Oppgjoerstatus(int znr) {
    auto ds = hovedlag_.OpenQueryParams(sql::kOppgjoerstatus, {{znr}});
    if (ds->IsEmpty()) return std::nullopt;
    return TOppgjoerstatus{DateOf(ds->FieldByName("OPPGJOERFORDATO").AsDateTime()),
                           !ds->FieldByName("SLETTET").IsNull(),
                           !ds->FieldByName("XMLGENERERT").IsNull()};
}

TPosteringsfil TDazirazuzsOppgjoerLager::LesPosteringsfil(int znr, TPosteringsfilVersjon versjon) {
    const bool versjon3 = versjon == TPosteringsfilVersjon::Versjon3;
    TPosteringsfil fil;
    fil.Versjon = versjon;
    fil.Znr = znr;

    // Version 3 and version 2 use different header queries, and only version 3 reads REVISION.
    auto oppgjoer = hovedlag_.OpenQueryParams(
        versjon3 ? sql::kPosteringsfilOppgjoerV3 : sql::kPosteringsfilOppgjoerV2, {{znr}});
    if (oppgjoer->IsEmpty())
        throw Exception(Format(versjon3 ? "Konteringsoppgjør ZNR %s finnes ikke eller er slettet; "
                                          "ingen posteringsfil er skrevet"
                                        : "Konteringsoppgjør ZNR %s finnes ikke; ingen "
                                          "posteringsfil er skrevet",
                               {std::to_string(znr)}));
    fil.OppgjoerForDato = oppgjoer->FieldByName("OPPGJOERFORDATO").AsDateTime();
    if (versjon3) fil.Revisjon = oppgjoer->FieldByName("REVISJON").AsInteger();

    MedFeiltekst(kFeilTransaksjonsheader, [&] {
        auto butikk = hovedlag_.OpenQuery(sql::kPosteringsfilButikk);
        fil.ButikkNr = butikk->FieldByName("BUTIKKNR").AsString();
        fil.ButikkGln = butikk->FieldByName("EANLOKASJONSNR").AsString();
        // Version 3 overwrites the shop GLN just read from EANLOKASJONSNR with the result of its
        // GLN query. Version 2 instead reads a sales point GLN from the generic fields.
        auto gln = versjon3 ? hovedlag_.OpenQuery(sql::kPosteringsfilButikkGln)
                            : hovedlag_.OpenQueryParams(sql::kPosteringsfilUtsalgsstedGln,
                                                        {{znr, kGenFeltUtsalgssted}});
        (versjon3 ? fil.ButikkGln : fil.UtsalgsstedGln) = gln->FieldByName("GLN").AsString();
    });

    MedFeiltekst(kFeilRapportheader, [&] {
        auto oppgjoersfelt = hovedlag_.OpenQueryParams(sql::kPosteringsfilOppgjoersfelt, {{znr}});
        // Fields are appended in this order: settlement fields, tills, sales points, company. Each
        // part follows its query's row order.
        LesTilleggsfelter(*oppgjoersfelt, fil.Felter);
        auto kasser = hovedlag_.OpenQueryParams(sql::kPosteringsfilKasser, {{znr, kGenFeltKasse}});
        LesTilleggsfelter(*kasser, fil.Felter);
        auto steder = hovedlag_.OpenQueryParams(sql::kPosteringsfilUtsalgssteder,
                                                {{znr, kGenFeltUtsalgssted}});
        LesTilleggsfelter(*steder, fil.Felter);
        auto firma = hovedlag_.OpenQuery(sql::kPosteringsfilFirma);
        LesTilleggsfelter(*firma, fil.Felter);
    });

    auto linjer = hovedlag_.OpenQueryParams(sql::kPosteringsfilLinjer, {{znr}});
    fil.Linjer.reserve(static_cast<size_t>(linjer->RecordCount()));
    // Lines use the same reader as the posting data, so empty accounts come out as 0 here too.
    for (linjer->First(); !linjer->Eof(); linjer->Next())
        fil.Linjer.push_back(LesLinje(*linjer));
    return fil;
}

void TDazirazuzsOppgjoerLager::MarkerSlettet(int znr) {
    // The program's clock, as every other stamp of the settlement.
    hovedlag_.ExecSQLParams(
        sql::kMarkerSlettet,
        VerdierEtterNavn(sql::kMarkerSlettet, {{"SLETTET", Dato(Naa())}, {"ZNR", znr}}));
}

std::vector<int> TDazirazuzsOppgjoerLager::KasserMedSalg(TDateTime dag) {
    // This uses the same business day window as the receipt span in OpprettOppgjoer.
    auto ds = salgslag_.OpenQueryParams(sql::kKasserMedSalg, Vindu(Salgsdoegn(dag)));
    std::vector<int> kasser;
    for (ds->First(); !ds->Eof(); ds->Next())
        kasser.push_back(ds->Fields(0).AsInteger());
    return kasser;
}

std::vector<int> TDazirazuzsOppgjoerLager::UtsalgsstederMedSalg(TDateTime dag) {
    auto ds = salgslag_.OpenQueryParams(sql::kUtsalgsstederMedSalg, Vindu(Salgsdoegn(dag)));
    std::vector<int> steder;
    for (ds->First(); !ds->Eof(); ds->Next())
        steder.push_back(ds->Fields(0).AsInteger());
    return steder;
}

std::map<int, std::string>
TDazirazuzsOppgjoerLager::KjenteUtsalgssteder(const std::vector<int>& numre) {
    std::map<int, std::string> steder;
    for (int nr : numre) {
        // There is one query per number. Numbers without a row are left out of the map, so a
        // missing key means an unknown sales point, and a repeated number is only looked up again.
        auto gln = hovedlag_.OpenQueryParams(sql::kUtsalgsstedGln, {{nr}});
        if (!gln->IsEmpty()) steder[nr] = gln->FieldByName("GLN").AsString();
    }
    return steder;
}

} // namespace sirko
