// The test store builder. It goes through the program's own start-up pieces (the
// connections module creates the default files from the embedded schema and opens
// and attaches them) so that a test runs against the store the program would use,
// and writes rows through the data access layer with bound values only.
#include "support/StoreBuilder.h"

#include "core/Exceptions.h"
#include "core/SirkoApplication.h"
#include "core/Text.h"
#include "db/DBFunksjoner.h"
#include "db/DBHlpr.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"

#include <cstdlib>
#include <filesystem>

namespace sirko::testing {

namespace {

Variant Opt(const std::optional<TDateTime>& value) {
    return value ? Variant::FromDateTime(*value) : Variant::Null();
}
template <class T> Variant Opt(const std::optional<T>& value) {
    return value ? Variant(*value) : Variant::Null();
}
Variant Flag(bool value) {
    return Variant(value ? "T" : "F");
}

std::string MakeTempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zuridirad-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw Exception("cannot create a temporary program folder");
    return pattern + "/";
}

// "INSERT INTO t (a, b) VALUES (:a, :b)" for the given columns.
std::string InsertSql(const std::string& table,
                      const std::vector<std::pair<std::string, Variant>>& columns) {
    std::string names, markers;
    for (const auto& [name, value] : columns) {
        names += (names.empty() ? "" : ", ") + name;
        markers += (markers.empty() ? ":" : ", :") + name;
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + markers + ")";
}

std::vector<Variant> ValuesOf(const std::vector<std::pair<std::string, Variant>>& columns) {
    std::vector<Variant> values;
    for (const auto& column : columns)
        values.push_back(column.second);
    return values;
}

} // namespace

TStoreBuilder::TStoreBuilder(TDateTime defaultDay)
    : defaultDay_(DateOf(defaultDay)), folder_(MakeTempFolder()),
      exePath_(SirkoApplication().ExePath, folder_), layerClass_(DataAccessLayerClass),
      funksjonerClass_(DBFunksjonerClass) {
    try {
        FreeDBHlpr();
        connections_ = std::make_unique<TdmdbxMain>();
        for (int i = 0; i < 3; ++i)
            connections_->ConnectDatabase(i, false);
        DataAccessLayerClass = TdbXDataAccessLayer::Factory();
    } catch (...) {
        connections_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        throw;
    }
}

TStoreBuilder::~TStoreBuilder() {
    layers_.clear();
    connections_.reset();
    FreeDBHlpr();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string TStoreBuilder::DataFile(const std::string& databaseName) const {
    return folder_ + "data/" + databaseName + ".db";
}

TDataAccessLayer& TStoreBuilder::Layer(const std::string& databaseName) {
    auto& layer = layers_[UpperCase(databaseName)];
    if (!layer) layer = std::make_unique<TdbXDataAccessLayer>(databaseName);
    return *layer;
}

std::unique_ptr<TClientDataSet> TStoreBuilder::Query(const std::string& sql, const TParams& params,
                                                     const std::string& databaseName) {
    return Layer(databaseName).OpenQueryParams(sql, params);
}

void TStoreBuilder::Exec(const std::string& sql, const TParams& params,
                         const std::string& databaseName) {
    Layer(databaseName).ExecSQLParams(sql, params);
}

Variant TStoreBuilder::Scalar(const std::string& sql, const TParams& params,
                              const std::string& databaseName) {
    auto ds = Query(sql, params, databaseName);
    return ds->Eof() ? Variant::Null() : ds->Fields(0).AsVariant();
}

int TStoreBuilder::NextNumber(const std::string& table, const std::string& column) {
    return static_cast<int>(
        Scalar("SELECT COALESCE(MAX(" + column + "), 0) + 1 FROM " + table).AsInteger());
}

int TStoreBuilder::AddBong(TBong bong) {
    const std::string db = "SirkoStoreVaresalg";
    if (bong.DatoTid == 0) bong.DatoTid = defaultDay_ + 0.5;
    if (bong.Linjer.empty()) bong.Linjer.push_back({});
    if (bong.Betalinger.empty()) {
        Currency total;
        for (const TBongLinje& linje : bong.Linjer)
            total += linje.Omsetning;
        bong.Betalinger.push_back({.Beloep = total});
    }
    const int bongId = NextNumber("BONG", "BONGID");
    Exec("INSERT INTO BONG (BONGID, BONGNR, DATOTID, KASSENR, KASSERERNR, ANSATTNR, "
         "UTSALGSSTEDNR, RABATTBELOEP) VALUES (:BONGID, :BONGNR, :DATOTID, :KASSENR, "
         ":KASSERERNR, :ANSATTNR, :UTSALGSSTEDNR, :RABATTBELOEP)",
         std::vector<Variant>{bongId, bong.BongNr.value_or(bongId), DT(bong.DatoTid), bong.KasseNr,
                              bong.KassererNr, bong.AnsattNr, bong.UtsalgsstedNr,
                              bong.RabattBeloep},
         db);
    int linjeNr = 1;
    for (const TBongLinje& l : bong.Linjer)
        Exec("INSERT INTO BONGVARE (BONGID, LINJENR, EAN, VARENR, TEKST, STK, MENGDE, OMSETNING, "
             "INNVERDI, RABATTBELOEP, MVAPROSENT, MVABELOEP) VALUES (:BONGID, :LINJENR, :EAN, "
             ":VARENR, :TEKST, :STK, :MENGDE, :OMSETNING, :INNVERDI, :RABATTBELOEP, :MVAPROSENT, "
             ":MVABELOEP)",
             std::vector<Variant>{bongId, linjeNr++, l.Ean, l.VareNr, l.Tekst, l.Stk, l.Mengde,
                                  l.Omsetning, l.InnVerdi, l.RabattBeloep, l.MvaProsent,
                                  l.MvaBeloep},
             db);
    for (const TBongBetaling& b : bong.Betalinger)
        Exec("INSERT INTO BONGBETMID (BONGID, BETALINGSMIDDELNR, BELOEP) VALUES (:BONGID, "
             ":BETALINGSMIDDELNR, :BELOEP)",
             std::vector<Variant>{bongId, b.BetalingsmiddelNr, b.Beloep}, db);
    return bongId;
}

int TStoreBuilder::AddOppgjoer(const std::string& table, const std::string& betMidTable,
                               const std::vector<std::pair<std::string, Variant>>& ownColumns,
                               const TOppgjoer& o) {
    const int znr = o.Znr ? o.Znr : NextNumber(table, "ZNR");
    const TDateTime dato = o.OppgjoerForDato ? DateOf(o.OppgjoerForDato) : defaultDay_;
    std::vector<std::pair<std::string, Variant>> columns = {
        {"ZNR", znr},
        {"OPPGJOERFORDATO", DT(dato)},
        {"OPPGJOERFORETATT", DT(o.OppgjoerForetatt.value_or(dato + 1 + 1.0 / 24))},
        {"FOERSTESALG", DT(o.FoersteSalg.value_or(dato + 8.0 / 24))},
        {"SISTESALG", DT(o.SisteSalg.value_or(dato + 20.0 / 24))},
        {"ANSATTNR", o.AnsattNr},
        {"POSENR", o.PoseNr.empty() ? Variant::Null() : Variant(o.PoseNr)},
        {"ENDRET", DT(o.Endret.value_or(dato + 1 + 1.0 / 24))}};
    columns.insert(columns.end(), ownColumns.begin(), ownColumns.end());
    for (const auto& [name, value] : o.Figures)
        columns.emplace_back(UpperCase(name), value);
    Exec(InsertSql(table, columns), ValuesOf(columns));
    for (const TBetalingsmiddel& b : o.Betalingsmidler)
        Exec("INSERT INTO " + betMidTable +
                 " (ZNR, BETALINGSMIDDELNR, ANTALL, BELOEP, ANTALLOPPTALT, BELOEPOPPTALT, "
                 "OMSETNING) VALUES (:ZNR, :BETALINGSMIDDELNR, :ANTALL, :BELOEP, :ANTALLOPPTALT, "
                 ":BELOEPOPPTALT, :OMSETNING)",
             std::vector<Variant>{znr, b.BetalingsmiddelNr, b.Antall, b.Beloep, b.AntallOpptalt,
                                  b.BeloepOpptalt.value_or(b.Beloep), b.Omsetning});
    return znr;
}

int TStoreBuilder::AddKasseOppgjoer(TOppgjoer oppgjoer) {
    return AddOppgjoer("KASSEOPPGJOER", "BETMIDKASSEOPPGJOER",
                       {{"KASSENR", oppgjoer.KasseNr}, {"UTSALGSSTEDNR", oppgjoer.UtsalgsstedNr}},
                       oppgjoer);
}

int TStoreBuilder::AddKassererOppgjoer(TOppgjoer oppgjoer) {
    return AddOppgjoer(
        "KASSEREROPPGJOER", "BETMIDOPPGJOER",
        {{"KASSERERNR", oppgjoer.KassererNr}, {"UTSALGSSTEDNR", oppgjoer.UtsalgsstedNr}}, oppgjoer);
}

int TStoreBuilder::AddDagsOppgjoer(TOppgjoer oppgjoer) {
    return AddOppgjoer("DAGSOPPGJOER", "BETMIDDAGSOPPGJOER", {}, oppgjoer);
}

void TStoreBuilder::AddGenFelt(const std::string& prefix, int znr, int feltNr, double verdi,
                               const std::string& feltData1, const std::string& feltData2) {
    const std::string table = UpperCase(prefix) + "GENFELT";
    const std::string key = table + "ID";
    Exec("INSERT INTO " + table + " (" + key +
             ", FELTNR, ZNR, FELTDATA1, FELTDATA2, VERDI1) VALUES (:ID, :FELTNR, :ZNR, "
             ":FELTDATA1, :FELTDATA2, :VERDI1)",
         std::vector<Variant>{NextNumber(table, key), feltNr, znr, feltData1, feltData2, verdi});
}

int TStoreBuilder::AddDazirazuzsOppgjoer(TDazirazuzsOppgjoer o) {
    const int znr = o.Znr ? o.Znr : NextNumber("DAZIRAZUZSOPPGJOER", "ZNR");
    const TDateTime dato = o.OppgjoerForDato ? DateOf(o.OppgjoerForDato) : defaultDay_;
    Exec("INSERT INTO DAZIRAZUZSOPPGJOER (ZNR, OPPGJOERFORDATO, OPPGJOERFORETATT, FOERSTESALG, "
         "SISTESALG, VIRKSOMHETSID, OPPRETTET, GODKJENT, XMLGENERERT, SLETTET, REVISJON) VALUES "
         "(:ZNR, :OPPGJOERFORDATO, :OPPGJOERFORETATT, :FOERSTESALG, :SISTESALG, :VIRKSOMHETSID, "
         ":OPPRETTET, :GODKJENT, :XMLGENERERT, :SLETTET, :REVISJON)",
         std::vector<Variant>{znr, DT(dato), DT(o.OppgjoerForetatt.value_or(dato + 1)),
                              DT(o.FoersteSalg.value_or(dato + 8.0 / 24)),
                              DT(o.SisteSalg.value_or(dato + 20.0 / 24)), o.VirksomhetsId,
                              DT(o.Opprettet.value_or(dato + 1)), Opt(o.Godkjent),
                              Opt(o.XmlGenerert), Opt(o.Slettet), o.Revisjon});
    return znr;
}

void TStoreBuilder::AddDazirazuzsLinje(TDazirazuzsLinje l) {
    const TDateTime dato = l.Dato ? l.Dato : defaultDay_;
    Exec("INSERT INTO DAZIRAZUZSOPPGJOERLINJE(ZNR, DATO, UTSALGSSTEDNR, AVDELINGSNR, "
         "DEBETKONTONR, DEBETBELOEP, KREDITKONTONR, KREDITBELOEP, MVAPROSENT, FRITEKST1, "
         "FRITEKST2, FRITEKST3) VALUES (:ZNR, :DATO, :UTSALGSSTEDNR, :AVDELINGSNR, "
         ":DEBETKONTONR, :DEBETBELOEP, :KREDITKONTONR, :KREDITBELOEP, :MVAPROSENT, :FRITEKST1, "
         ":FRITEKST2, :FRITEKST3)",
         std::vector<Variant>{l.Znr, DT(dato), Opt(l.UtsalgsstedNr), Opt(l.AvdelingsNr),
                              l.DebetKontoNr, l.DebetBeloep, l.KreditKontoNr, l.KreditBeloep,
                              Opt(l.MvaProsent), l.FriTekst1, l.FriTekst2, l.FriTekst3});
}

void TStoreBuilder::SetParameter(const std::string& navn, const std::string& verdi,
                                 int parameterType, int kategori) {
    const std::string name = UpperCase(navn);
    Exec("DELETE FROM PARAMETERE WHERE NAVN = :NAVN", std::vector<Variant>{name});
    Exec("INSERT INTO PARAMETERE (NR, NAVN, VERDI, PARAMETERTYPE, BESKRIVELSE, KATEGORI, "
         "LEDETEKST) VALUES (:NR, :NAVN, :VERDI, :PARAMETERTYPE, :BESKRIVELSE, :KATEGORI, "
         ":LEDETEKST)",
         std::vector<Variant>{NextNumber("PARAMETERE", "NR"), name, verdi, parameterType, "",
                              kategori, ""});
}

void TStoreBuilder::AddRapport(const TRapportDef& r) {
    Exec("INSERT INTO FINANSRAPPORT (RAPPORTNAVN, BESKRIVELSE, PERIODE, FLGKANOVERSTYREPERIODE, "
         "DATAFETCH, RAPPORT, RAPPORTTYPE) VALUES (:RAPPORTNAVN, :BESKRIVELSE, :PERIODE, "
         ":FLGKANOVERSTYREPERIODE, :DATAFETCH, :RAPPORT, :RAPPORTTYPE)",
         std::vector<Variant>{
             r.RapportNavn, r.Beskrivelse, r.Periode, Flag(r.KanOverstyrePeriode), r.DataFetch,
             r.Rapport ? Variant(TBytes{*r.Rapport}) : Variant::Null(), r.RapportType});
}

void TStoreBuilder::AddKolonne(const TKolonneDef& k) {
    Exec("INSERT INTO FINANSRAPPORTKOLONNE (OPPSETTNR, DEFNR, TEKST, FUNKTEKST, TITTEL1, TITTEL2, "
         "ANTALLTEGN, ANTALLDESIMALER, FELTNAVN, DATATYPE, TERSKELVERDI, TERSKELMINDRESTORRE, "
         "FLGTERSKELERPROSENT, PROSENTAVFELT) VALUES (:OPPSETTNR, :DEFNR, :TEKST, :FUNKTEKST, "
         ":TITTEL1, :TITTEL2, :ANTALLTEGN, :ANTALLDESIMALER, :FELTNAVN, :DATATYPE, "
         ":TERSKELVERDI, :TERSKELMINDRESTORRE, :FLGTERSKELERPROSENT, :PROSENTAVFELT)",
         std::vector<Variant>{k.OppsettNr, k.DefNr, k.Tekst, k.FunkTekst, k.Tittel1, k.Tittel2,
                              k.AntallTegn, k.AntallDesimaler, k.FeltNavn, k.DataType,
                              Opt(k.TerskelVerdi), k.TerskelMindreStorre, Flag(k.TerskelErProsent),
                              k.ProsentAvFelt});
}

void TStoreBuilder::AddSQL(const TSQLDef& s) {
    Exec("INSERT INTO FINANSRAPPORTSQL (SQLNR, DATABASENAVN, SQLTEKST, NAVN, LINKSQL, LINKFELT) "
         "VALUES (:SQLNR, :DATABASENAVN, :SQLTEKST, :NAVN, :LINKSQL, :LINKFELT)",
         std::vector<Variant>{s.SqlNr, s.DatabaseNavn, s.SqlTekst, s.Navn, Opt(s.LinkSql),
                              s.LinkFelt.empty() ? Variant::Null() : Variant(s.LinkFelt)});
}

void TStoreBuilder::SetSystemoppsett(const TSystemoppsett& s) {
    Exec("UPDATE SYSTEMOPPSETT SET EGENID = :EGENID, BUTIKKNR = :BUTIKKNR, BUTIKKNAVN = "
         ":BUTIKKNAVN, JURIDISKNAVN = :JURIDISKNAVN, FORETAKSNR = :FORETAKSNR, EANLOKASJONSNR = "
         ":EANLOKASJONSNR, BANKKONTONR = :BANKKONTONR, EKSTERNNAVN = :EKSTERNNAVN, "
         "FLYPLASSKODE = :FLYPLASSKODE",
         std::vector<Variant>{s.EgenId, s.ButikkNr, s.ButikkNavn, s.JuridiskNavn, s.ForetaksNr,
                              s.EanLokasjonsNr, s.BankKontoNr, s.EksternNavn, s.Flyplasskode});
}

void TStoreBuilder::AddUtsalgssted(int nr, const std::string& navn, const std::string& gln) {
    Exec("INSERT INTO UTSALGSSTED (UTSALGSSTEDNR, UTSALGSSTEDNAVN, GLN) VALUES (:NR, :NAVN, :GLN)",
         std::vector<Variant>{nr, navn.empty() ? "Utsalgssted " + std::to_string(nr) : navn,
                              gln.empty() ? Variant::Null() : Variant(gln)});
}

void TStoreBuilder::AddAvdeling(int nr, const std::string& navn) {
    Exec("INSERT INTO AVDELING (AVDELINGSNR, AVDELINGSNAVN) VALUES (:NR, :NAVN)",
         std::vector<Variant>{nr, navn.empty() ? "Avdeling " + std::to_string(nr) : navn});
}

void TStoreBuilder::AddVaregruppe(int nr, const std::string& navn, std::optional<int> avdelingsNr) {
    Exec("INSERT INTO VAREGRUPPE (VAREGRUPPENR, VAREGRUPPENAVN, AVDELINGSNR) VALUES (:NR, :NAVN, "
         ":AVD)",
         std::vector<Variant>{nr, navn.empty() ? "Varegruppe " + std::to_string(nr) : navn,
                              Opt(avdelingsNr)});
}

void TStoreBuilder::AddKonto(int kontoNr, const std::string& navn) {
    Exec("INSERT INTO DAZIRAZUZSKONTO (KONTONR, NAVN) VALUES (:KONTONR, :NAVN)",
         std::vector<Variant>{kontoNr, navn.empty() ? "Konto " + std::to_string(kontoNr) : navn});
}

void TStoreBuilder::AddAnsatt(int ansattNr, int kassererNr, const std::string& fornavn,
                              const std::string& etternavn) {
    Exec("INSERT INTO ANSATT (ANSATTNR, KASSERERNR, FORNAVN, ETTERNAVN) VALUES (:ANSATTNR, "
         ":KASSERERNR, :FORNAVN, :ETTERNAVN)",
         std::vector<Variant>{ansattNr, kassererNr, fornavn, etternavn});
}

void TStoreBuilder::AddBankkort(int typeNr, const std::string& navn) {
    Exec("INSERT INTO BANKKORT (TYPENR, NAVN) VALUES (:TYPENR, :NAVN)",
         std::vector<Variant>{typeNr, navn});
}

void TStoreBuilder::AddNode(int nodeNr, const std::string& skriver, const std::string& skuff) {
    Exec("INSERT INTO NODE (NODENR, SKRIVER, SKRIVERSKUFF) VALUES (:NODENR, :SKRIVER, :SKUFF)",
         std::vector<Variant>{nodeNr, skriver, skuff});
}

} // namespace sirko::testing
