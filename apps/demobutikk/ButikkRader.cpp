// The store's row writers. Receipts go to the sales database, everything else to the
// main database; keys a caller leaves out are the next free number of their table.
#include "demobutikk/ButikkRader.h"

#include "core/Text.h"

namespace sirko::rader {

namespace {

// The values are bound by position, so the vector in AddBong must list them in exactly this column
// order.
const char* const kInsertBong =
    "INSERT INTO BONG (BONGID, BONGNR, DATOTID, KASSENR, KASSERERNR, ANSATTNR, UTSALGSSTEDNR, "
    "RABATTBELOEP, FLGKANSELLERT) VALUES (:BONGID, :BONGNR, :DATOTID, :KASSENR, :KASSERERNR, "
    ":ANSATTNR, :UTSALGSSTEDNR, :RABATTBELOEP, :FLGKANSELLERT)";
// One row per receipt line, and AddBong numbers LINJENR from 1 in the order of TBong::Linjer.
const char* const kInsertBongVare =
    "INSERT INTO BONGVARE (BONGID, LINJENR, EAN, VARENR, TEKST, STK, MENGDE, OMSETNING, "
    "INNVERDI, RABATTBELOEP, MVAPROSENT, MVABELOEP) VALUES (:BONGID, :LINJENR, :EAN, :VARENR, "
    ":TEKST, :STK, :MENGDE, :OMSETNING, :INNVERDI, :RABATTBELOEP, :MVAPROSENT, :MVABELOEP)";
// One row per payment; TYPENR holds the bank card type and is NULL for a payment without one.
const char* const kInsertBongBetMid =
    "INSERT INTO BONGBETMID (BONGID, BETALINGSMIDDELNR, BELOEP, TYPENR) VALUES (:BONGID, "
    ":BETALINGSMIDDELNR, :BELOEP, :TYPENR)";

// Marks the double as a date-time, so the layer binds it as a date-time and not as a number.
Variant DT(TDateTime value) {
    return Variant::FromDateTime(value);
}
// TDateTime is a double: a date-time needs its own name, or every optional double
// (a VAT rate, a threshold) would be stored as a date-time.
Variant OptDT(const std::optional<TDateTime>& value) {
    // An absent moment is stored as SQL NULL rather than as day 0.
    return value ? Variant::FromDateTime(*value) : Variant::Null();
}
// The value goes through Variant's own constructor for T, so this suits numbers and text; an
// optional TDateTime goes through OptDT instead.
template <class T> Variant Opt(const std::optional<T>& value) {
    return value ? Variant(*value) : Variant::Null();
}
// Booleans are stored as the one-letter flags "T" and "F" that the FLG columns hold.
Variant Flag(bool value) {
    return Variant(value ? "T" : "F");
}

// "INSERT INTO t (a, b) VALUES (:a, :b)" for the given columns.
std::string InsertSql(const std::string& table,
                      const std::vector<std::pair<std::string, Variant>>& columns) {
    // Names and markers grow in step: for columns a and b the result reads "(a, b) VALUES (:a,
    // :b)". An empty column list gives empty brackets on both sides.
    std::string names, markers;
    for (const auto& [name, value] : columns) {
        names += (names.empty() ? "" : ", ") + name;
        markers += (markers.empty() ? ":" : ", :") + name;
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + markers + ")";
}

// Gives the values in the same order InsertSql lists the markers, which keeps each bound value on
// its own column.
std::vector<Variant> ValuesOf(const std::vector<std::pair<std::string, Variant>>& columns) {
    std::vector<Variant> values;
    for (const auto& column : columns)
        values.push_back(column.second);
    return values;
}

} // namespace

// DateOf cuts defaultDay to midnight, so the default times added later (noon, 08:00, 20:00) count
// from the start of that day.
TButikkRader::TButikkRader(TDataAccessLayer& hovedlag, TDataAccessLayer& salgslag,
                           TDateTime defaultDay)
    : hovedlag_(hovedlag), salgslag_(salgslag), defaultDay_(DateOf(defaultDay)) {}

// COALESCE makes an empty table answer 1; otherwise the answer is the highest value plus one, so
// keys 1, 2 and 5 give 6. The number is only read, not reserved.
int TButikkRader::NextNumber(TDataAccessLayer& layer, const std::string& table,
                             const std::string& column) {
    auto ds = layer.OpenQueryParams("SELECT COALESCE(MAX(" + column + "), 0) + 1 FROM " + table,
                                    std::vector<Variant>{});
    return static_cast<int>(ds->Fields(0).AsVariant().AsInteger());
}

// Takes the receipt by value so the defaults below can be filled in without touching the caller's
// copy.
int TButikkRader::AddBong(TBong bong) {
    // 0.5 is half a day, so an undated receipt is stamped 12:00 on the default day.
    if (bong.DatoTid == 0) bong.DatoTid = defaultDay_ + 0.5;
    // The empty braces give a TBongLinje with all its member defaults: one article at 100 incl.
    // VAT.
    if (bong.Linjer.empty()) bong.Linjer.push_back({});
    // A cancelled receipt gets no payment. Otherwise one cash payment covers the sum of the lines'
    // Omsetning, so two default lines give one cash payment of 200.
    if (bong.Betalinger.empty() && !bong.Kansellert) {
        Currency total;
        for (const TBongLinje& linje : bong.Linjer)
            total += linje.Omsetning;
        TBongBetaling kontant;
        kontant.Beloep = total;
        bong.Betalinger.push_back(kontant);
    }
    // The key of the sales database's BONG table; the same number is the default for BONGNR below.
    const int bongId = bong.BongId ? *bong.BongId : NextNumber(salgslag_, "BONG", "BONGID");
    salgslag_.ExecSQLParams(kInsertBong,
                            std::vector<Variant>{bongId, bong.BongNr.value_or(bongId),
                                                 DT(bong.DatoTid), bong.KasseNr, bong.KassererNr,
                                                 bong.AnsattNr, bong.UtsalgsstedNr,
                                                 bong.RabattBeloep, Flag(bong.Kansellert)});
    // LINJENR counts from 1 in the order of Linjer, whatever the lines hold.
    int linjeNr = 1;
    for (const TBongLinje& l : bong.Linjer)
        salgslag_.ExecSQLParams(kInsertBongVare,
                                std::vector<Variant>{bongId, linjeNr++, l.Ean, l.VareNr, l.Tekst,
                                                     l.Stk, l.Mengde, l.Omsetning, l.InnVerdi,
                                                     l.RabattBeloep, l.MvaProsent, l.MvaBeloep});
    // Each payment carries the receipt's BONGID; an absent TypeNr is stored as NULL.
    for (const TBongBetaling& b : bong.Betalinger)
        salgslag_.ExecSQLParams(kInsertBongBetMid, std::vector<Variant>{bongId, b.BetalingsmiddelNr,
                                                                        b.Beloep, Opt(b.TypeNr)});
    return bongId;
}

int TButikkRader::AddOppgjoer(const std::string& table, const std::string& betMidTable,
                              const std::vector<std::pair<std::string, Variant>>& ownColumns,
                              const TOppgjoer& o) {
    // ZNR 0 asks for the next free number of the table the caller named, so each settlement kind
    // counts on its own.
    const int znr = o.Znr ? o.Znr : NextNumber(hovedlag_, table, "ZNR");
    // A given date is cut to midnight, and the default times below are offsets from that midnight.
    const TDateTime dato = o.OppgjoerForDato ? DateOf(o.OppgjoerForDato) : defaultDay_;
    // Defaults: first sale 08:00 and last sale 20:00 of the day, settled and changed at 01:00 the
    // next day (dato + 1 + 1/24). An empty PoseNr is stored as NULL.
    std::vector<std::pair<std::string, Variant>> columns = {
        {"ZNR", znr},
        {"OPPGJOERFORDATO", DT(dato)},
        {"OPPGJOERFORETATT", DT(o.OppgjoerForetatt.value_or(dato + 1 + 1.0 / 24))},
        {"FOERSTESALG", DT(o.FoersteSalg.value_or(dato + 8.0 / 24))},
        {"SISTESALG", DT(o.SisteSalg.value_or(dato + 20.0 / 24))},
        {"ANSATTNR", o.AnsattNr},
        {"POSENR", o.PoseNr.empty() ? Variant::Null() : Variant(o.PoseNr)},
        {"ENDRET", DT(o.Endret.value_or(dato + 1 + 1.0 / 24))}};
    // The kind's own columns follow the shared ones, then the figures. Names and values both come
    // from this one vector, so they stay in the same order.
    columns.insert(columns.end(), ownColumns.begin(), ownColumns.end());
    // Figure names are upper-cased, so "antallkunder" and "ANTALLKUNDER" name the same column; the
    // map yields them sorted by the name as given.
    for (const auto& [name, value] : o.Figures)
        columns.emplace_back(UpperCase(name), value);
    // The statement and the value list are both built from the same vector, so each marker meets
    // its own value.
    Exec(InsertSql(table, columns), ValuesOf(columns));
    // One row per payment means in the kind's own payment table, keyed by the settlement's ZNR. A
    // counted amount left out equals the booked amount.
    for (const TBetalingsmiddel& b : o.Betalingsmidler)
        Exec("INSERT INTO " + betMidTable +
                 " (ZNR, BETALINGSMIDDELNR, ANTALL, BELOEP, ANTALLOPPTALT, BELOEPOPPTALT, "
                 "OMSETNING) VALUES (:ZNR, :BETALINGSMIDDELNR, :ANTALL, :BELOEP, :ANTALLOPPTALT, "
                 ":BELOEPOPPTALT, :OMSETNING)",
             std::vector<Variant>{znr, b.BetalingsmiddelNr, b.Antall, b.Beloep, b.AntallOpptalt,
                                  b.BeloepOpptalt.value_or(b.Beloep), b.Omsetning});
    // This ZNR is what a caller passes on to AddGenFelt, AddDagMva or AddBankkortAvstemming.
    return znr;
}

int TButikkRader::AddKasseOppgjoer(TOppgjoer oppgjoer) {
    // Till settlements add the till and sales location columns.
    return AddOppgjoer("KASSEOPPGJOER", "BETMIDKASSEOPPGJOER",
                       {{"KASSENR", oppgjoer.KasseNr}, {"UTSALGSSTEDNR", oppgjoer.UtsalgsstedNr}},
                       oppgjoer);
}

int TButikkRader::AddKassererOppgjoer(TOppgjoer oppgjoer) {
    // Cashier settlements add the cashier and the sales location; their payment rows go to
    // BETMIDOPPGJOER.
    return AddOppgjoer(
        "KASSEREROPPGJOER", "BETMIDOPPGJOER",
        {{"KASSERERNR", oppgjoer.KassererNr}, {"UTSALGSSTEDNR", oppgjoer.UtsalgsstedNr}}, oppgjoer);
}

int TButikkRader::AddDagsOppgjoer(TOppgjoer oppgjoer) {
    // Day settlements add no columns of their own.
    return AddOppgjoer("DAGSOPPGJOER", "BETMIDDAGSOPPGJOER", {}, oppgjoer);
}

// Sets ENDRET on every settlement of that date in all three tables. The date is cut to midnight so
// it matches the OPPGJOERFORDATO that AddOppgjoer stores. The values follow the marker order:
// ENDRET first, then DATO.
void TButikkRader::MarkerEndret(TDateTime dag, TDateTime endret) {
    for (const char* table : {"KASSEOPPGJOER", "KASSEREROPPGJOER", "DAGSOPPGJOER"})
        Exec(std::string("UPDATE ") + table + " SET ENDRET = :ENDRET WHERE OPPGJOERFORDATO = :DATO",
             {{DT(endret), DT(DateOf(dag))}});
}

void TButikkRader::AddGenFelt(const std::string& prefix, int znr, int feltNr, double verdi,
                              const std::string& feltData1, const std::string& feltData2) {
    // The prefix names the table: "kasseoppgjoer" gives KASSEOPPGJOERGENFELT, whose key column is
    // KASSEOPPGJOERGENFELTID.
    const std::string table = UpperCase(prefix) + "GENFELT";
    const std::string key = table + "ID";
    // The key is the next free number of that table. VERDI1 holds verdi, and the two text fields
    // are bound as empty strings unless given.
    Exec("INSERT INTO " + table + " (" + key +
             ", FELTNR, ZNR, FELTDATA1, FELTDATA2, VERDI1) VALUES (:ID, :FELTNR, :ZNR, "
             ":FELTDATA1, :FELTDATA2, :VERDI1)",
         std::vector<Variant>{NextNumber(hovedlag_, table, key), feltNr, znr, feltData1, feltData2,
                              verdi});
}

// One row per VAT rate of a day settlement: the VAT amount and the gross turnover at that rate.
void TButikkRader::AddDagMva(int znr, double mvaSats, Currency mvaBeloep, Currency utVerdi) {
    Exec("INSERT INTO DAGMVABELOEP (ZNR, MVASATS, MVABELOP, UTVERDI) VALUES (:ZNR, :MVASATS, "
         ":MVABELOP, :UTVERDI)",
         std::vector<Variant>{znr, mvaSats, mvaBeloep, utVerdi});
}

// One row per bank card type of a day settlement: its total and its number of payments.
void TButikkRader::AddBankkortAvstemming(int znr, int typeNr, Currency beloep, int antall) {
    Exec("INSERT INTO BANKKORTAVSTEMMING (ZNR, TYPENR, BELOEP, ANTALL) VALUES (:ZNR, :TYPENR, "
         ":BELOEP, :ANTALL)",
         std::vector<Variant>{znr, typeNr, beloep, antall});
}

void TButikkRader::AddLinjeOppgjoer(const TLinjeOppgjoer& o) {
    // The key is drawn before the header is written so that every line below can carry it.
    const int id = NextNumber(hovedlag_, "KHSOPPGJOER", "KHSOPPGJOERID");
    // The date defaults to the default day. A missing settlement moment is stored as NULL, while
    // AddOppgjoer fills one in.
    Exec("INSERT INTO KHSOPPGJOER (KHSOPPGJOERID, ZNR, OPPGJOERFORDATO, OPPGJOERFORETATT, KASSENR, "
         "UTSALGSSTEDNR) VALUES (:ID, :ZNR, :DATO, :FORETATT, :KASSENR, :UTSALGSSTEDNR)",
         std::vector<Variant>{
             id, o.Znr,
             Variant::FromDateTime(o.OppgjoerForDato ? DateOf(o.OppgjoerForDato) : defaultDay_),
             o.OppgjoerForetatt ? Variant::FromDateTime(*o.OppgjoerForetatt) : Variant::Null(),
             o.KasseNr, o.UtsalgsstedNr});
    int linjeNr = 0;
    for (const TLinjeOppgjoerLinje& l : o.Linjer)
        Exec("INSERT INTO KHSOPPGJOERLINJE (KHSOPPGJOERID, LINJENR, TEKST, ANTALL, BELOEP) VALUES "
             "(:ID, :LINJENR, :TEKST, :ANTALL, :BELOEP)",
             std::vector<Variant>{id, ++linjeNr, l.Tekst, l.Antall, l.Beloep});
}

int TButikkRader::AddDazirazuzsOppgjoer(TDazirazuzsOppgjoer o) {
    // ZNR 0 takes the next free number of DAZIRAZUZSOPPGJOER.
    const int znr = o.Znr ? o.Znr : NextNumber(hovedlag_, "DAZIRAZUZSOPPGJOER", "ZNR");
    const TDateTime dato = o.OppgjoerForDato ? DateOf(o.OppgjoerForDato) : defaultDay_;
    // Defaults: settled and created at the midnight that ends the day (dato + 1), first and last
    // sale at 08:00 and 20:00. Godkjent, XmlGenerert and Slettet stay NULL unless given, and they
    // go through OptDT so they bind as date-times.
    Exec("INSERT INTO DAZIRAZUZSOPPGJOER (ZNR, OPPGJOERFORDATO, OPPGJOERFORETATT, FOERSTESALG, "
         "SISTESALG, VIRKSOMHETSID, OPPRETTET, GODKJENT, XMLGENERERT, SLETTET, REVISJON) VALUES "
         "(:ZNR, :OPPGJOERFORDATO, :OPPGJOERFORETATT, :FOERSTESALG, :SISTESALG, :VIRKSOMHETSID, "
         ":OPPRETTET, :GODKJENT, :XMLGENERERT, :SLETTET, :REVISJON)",
         std::vector<Variant>{znr, DT(dato), DT(o.OppgjoerForetatt.value_or(dato + 1)),
                              DT(o.FoersteSalg.value_or(dato + 8.0 / 24)),
                              DT(o.SisteSalg.value_or(dato + 20.0 / 24)), o.VirksomhetsId,
                              DT(o.Opprettet.value_or(dato + 1)), OptDT(o.Godkjent),
                              OptDT(o.XmlGenerert), OptDT(o.Slettet), o.Revisjon});
    return znr;
}

void TButikkRader::AddDazirazuzsLinje(TDazirazuzsLinje l) {
    // A given date is used as it stands, without being cut to midnight; only 0 takes the default
    // day.
    const TDateTime dato = l.Dato ? l.Dato : defaultDay_;
    // UtsalgsstedNr holds 0 by default in TDazirazuzsLinje and is stored as 0. An empty optional,
    // such as AvdelingsNr or MvaProsent left out, is stored as NULL.
    Exec("INSERT INTO DAZIRAZUZSOPPGJOERLINJE(ZNR, DATO, UTSALGSSTEDNR, AVDELINGSNR, "
         "DEBETKONTONR, DEBETBELOEP, KREDITKONTONR, KREDITBELOEP, MVAPROSENT, FRITEKST1, "
         "FRITEKST2, FRITEKST3) VALUES (:ZNR, :DATO, :UTSALGSSTEDNR, :AVDELINGSNR, "
         ":DEBETKONTONR, :DEBETBELOEP, :KREDITKONTONR, :KREDITBELOEP, :MVAPROSENT, :FRITEKST1, "
         ":FRITEKST2, :FRITEKST3)",
         std::vector<Variant>{l.Znr, DT(dato), Opt(l.UtsalgsstedNr), Opt(l.AvdelingsNr),
                              l.DebetKontoNr, l.DebetBeloep, l.KreditKontoNr, l.KreditBeloep,
                              Opt(l.MvaProsent), l.FriTekst1, l.FriTekst2, l.FriTekst3});
}

void TButikkRader::SetParameter(const std::string& navn, const std::string& verdi,
                                int parameterType, int kategori) {
    // Upper-casing lets the delete and the insert below treat "vgrutpant" and "VGRUTPANT" as one
    // parameter.
    const std::string name = UpperCase(navn);
    // Deleting first turns the insert into a replacement. The new row gets the next free NR, not
    // the old one.
    Exec("DELETE FROM PARAMETERE WHERE NAVN = :NAVN", std::vector<Variant>{name});
    Exec("INSERT INTO PARAMETERE (NR, NAVN, VERDI, PARAMETERTYPE, BESKRIVELSE, KATEGORI, "
         "LEDETEKST) VALUES (:NR, :NAVN, :VERDI, :PARAMETERTYPE, :BESKRIVELSE, :KATEGORI, "
         ":LEDETEKST)",
         std::vector<Variant>{NextNumber(hovedlag_, "PARAMETERE", "NR"), name, verdi, parameterType,
                              "", kategori, ""});
}

// The layout bytes are bound as TBytes when present and as NULL otherwise; the period override
// flag becomes "T" or "F".
void TButikkRader::AddRapport(const TRapportDef& r) {
    Exec("INSERT INTO FINANSRAPPORT (RAPPORTNAVN, BESKRIVELSE, PERIODE, FLGKANOVERSTYREPERIODE, "
         "DATAFETCH, RAPPORT, RAPPORTTYPE) VALUES (:RAPPORTNAVN, :BESKRIVELSE, :PERIODE, "
         ":FLGKANOVERSTYREPERIODE, :DATAFETCH, :RAPPORT, :RAPPORTTYPE)",
         std::vector<Variant>{
             r.RapportNavn, r.Beskrivelse, r.Periode, Flag(r.KanOverstyrePeriode), r.DataFetch,
             r.Rapport ? Variant(TBytes{*r.Rapport}) : Variant::Null(), r.RapportType});
}

// A column without a threshold stores NULL there; the percent flag becomes "T" or "F".
void TButikkRader::AddKolonne(const TKolonneDef& k) {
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

// An absent linked SQL number and an empty link field are both stored as NULL.
void TButikkRader::AddSQL(const TSQLDef& s) {
    Exec("INSERT INTO FINANSRAPPORTSQL (SQLNR, DATABASENAVN, SQLTEKST, NAVN, LINKSQL, LINKFELT) "
         "VALUES (:SQLNR, :DATABASENAVN, :SQLTEKST, :NAVN, :LINKSQL, :LINKFELT)",
         std::vector<Variant>{s.SqlNr, s.DatabaseNavn, s.SqlTekst, s.Navn, Opt(s.LinkSql),
                              s.LinkFelt.empty() ? Variant::Null() : Variant(s.LinkFelt)});
}

// The UPDATE has no WHERE, so it rewrites every SYSTEMOPPSETT row and writes nothing when the
// table is empty.
void TButikkRader::SetSystemoppsett(const TSystemoppsett& s) {
    Exec("UPDATE SYSTEMOPPSETT SET EGENID = :EGENID, BUTIKKNR = :BUTIKKNR, BUTIKKNAVN = "
         ":BUTIKKNAVN, JURIDISKNAVN = :JURIDISKNAVN, FORETAKSNR = :FORETAKSNR, EANLOKASJONSNR = "
         ":EANLOKASJONSNR, BANKKONTONR = :BANKKONTONR, EKSTERNNAVN = :EKSTERNNAVN, "
         "FLYPLASSKODE = :FLYPLASSKODE",
         std::vector<Variant>{s.EgenId, s.ButikkNr, s.ButikkNavn, s.JuridiskNavn, s.ForetaksNr,
                              s.EanLokasjonsNr, s.BankKontoNr, s.EksternNavn, s.Flyplasskode});
}

// An empty name becomes "Utsalgssted " plus the number, e.g. "Utsalgssted 3"; an empty GLN is
// stored as NULL.
void TButikkRader::AddUtsalgssted(int nr, const std::string& navn, const std::string& gln) {
    Exec("INSERT INTO UTSALGSSTED (UTSALGSSTEDNR, UTSALGSSTEDNAVN, GLN) VALUES (:NR, :NAVN, :GLN)",
         std::vector<Variant>{nr, navn.empty() ? "Utsalgssted " + std::to_string(nr) : navn,
                              gln.empty() ? Variant::Null() : Variant(gln)});
}

// The same naming default applies, e.g. "Avdeling 7"; an absent account number is stored as NULL.
void TButikkRader::AddAvdeling(int nr, const std::string& navn, std::optional<int> kontoNr) {
    Exec("INSERT INTO AVDELING (AVDELINGSNR, AVDELINGSNAVN, KONTONR) VALUES (:NR, :NAVN, "
         ":KONTONR)",
         std::vector<Variant>{nr, navn.empty() ? "Avdeling " + std::to_string(nr) : navn,
                              Opt(kontoNr)});
}

// The article row goes to the main database through Exec.
void TButikkRader::AddVare(const TVare& v) {
    Exec("INSERT INTO VARE (VARENR, VARENAVN, VAREGRUPPENR, AVDELINGSNR, VARETYPE, MVAPROSENT) "
         "VALUES (:VARENR, :VARENAVN, :VAREGRUPPENR, :AVDELINGSNR, :VARETYPE, :MVAPROSENT)",
         std::vector<Variant>{v.VareNr, v.VareNavn, v.VaregruppeNr, v.AvdelingsNr, v.VareType,
                              v.MvaProsent});
    // The EAN row goes to the sales database and is written only when the article has an EAN. It
    // repeats the article's group, department, type and name.
    if (v.Ean)
        salgslag_.ExecSQLParams(
            "INSERT INTO EANINFO (EANNR, VARENR, VAREGRUPPENR, AVDELINGSNR, VARETYPE, TEKST) "
            "VALUES (:EANNR, :VARENR, :VAREGRUPPENR, :AVDELINGSNR, :VARETYPE, :TEKST)",
            std::vector<Variant>{*v.Ean, v.VareNr, v.VaregruppeNr, v.AvdelingsNr, v.VareType,
                                 v.VareNavn});
}

// The cash flag is stored as "T" or "F".
void TButikkRader::AddBetalingsmiddel(int nr, const std::string& navn, int kontoNr, bool kontant) {
    Exec("INSERT INTO BETALINGSMIDDEL (BETALINGSMIDDELNR, NAVN, KONTONR, FLGKONTANT) VALUES "
         "(:NR, :NAVN, :KONTONR, :FLGKONTANT)",
         std::vector<Variant>{nr, navn, kontoNr, Flag(kontant)});
}

// The default name for nr 101 is "Varegruppe 101"; an absent department is stored as NULL.
void TButikkRader::AddVaregruppe(int nr, const std::string& navn, std::optional<int> avdelingsNr) {
    Exec("INSERT INTO VAREGRUPPE (VAREGRUPPENR, VAREGRUPPENAVN, AVDELINGSNR) VALUES (:NR, :NAVN, "
         ":AVD)",
         std::vector<Variant>{nr, navn.empty() ? "Varegruppe " + std::to_string(nr) : navn,
                              Opt(avdelingsNr)});
}

// The default name for account 1900 is "Konto 1900".
void TButikkRader::AddKonto(int kontoNr, const std::string& navn) {
    Exec("INSERT INTO DAZIRAZUZSKONTO (KONTONR, NAVN) VALUES (:KONTONR, :NAVN)",
         std::vector<Variant>{kontoNr, navn.empty() ? "Konto " + std::to_string(kontoNr) : navn});
}

void TButikkRader::AddAnsatt(int ansattNr, int kassererNr, const std::string& fornavn,
                             const std::string& etternavn) {
    Exec("INSERT INTO ANSATT (ANSATTNR, KASSERERNR, FORNAVN, ETTERNAVN) VALUES (:ANSATTNR, "
         ":KASSERERNR, :FORNAVN, :ETTERNAVN)",
         std::vector<Variant>{ansattNr, kassererNr, fornavn, etternavn});
}

void TButikkRader::AddBankkort(int typeNr, const std::string& navn) {
    Exec("INSERT INTO BANKKORT (TYPENR, NAVN) VALUES (:TYPENR, :NAVN)",
         std::vector<Variant>{typeNr, navn});
}

void TButikkRader::AddSaftKode(const std::string& kodetype, int nr, const std::string& standardkode,
                               const std::string& tekst) {
    // Deleting first means a second call for the same kind and number leaves only the second row.
    Exec("DELETE FROM SAFTKODE WHERE KODETYPE = :KODETYPE AND NR = :NR",
         std::vector<Variant>{kodetype, nr});
    Exec("INSERT INTO SAFTKODE (KODETYPE, NR, STANDARDKODE, TEKST) VALUES (:KODETYPE, :NR, "
         ":STANDARDKODE, :TEKST)",
         std::vector<Variant>{kodetype, nr, standardkode, tekst});
}

void TButikkRader::AddNode(int nodeNr, const std::string& skriver, const std::string& skuff) {
    Exec("INSERT INTO NODE (NODENR, SKRIVER, SKRIVERSKUFF) VALUES (:NODENR, :SKRIVER, :SKUFF)",
         std::vector<Variant>{nodeNr, skriver, skuff});
}

} // namespace sirko::rader
