/*
 * Streams a SAF-T cash-register XML file through TXMLWriter from a prepared TSaftGrunnlag, and
 * collects warnings about what the file cannot show. SkrivSaftFil sets the order of output: the
 * header, then the company with its master data (ledger accounts, VAT codes, employees, articles,
 * basics), then each sales point with its registers. TSkriver computes each register's Z reports
 * from receipts fetched one business day at a time through the TLesRegisterdag callback. While it
 * writes registers, TSkriver carries each register's grand totals from report to report and sums
 * each employee's receipt figures per business day in kasserere_. Only after the document is
 * closed does KontrollerKasserere compare those sums with the cashier settlements. SaftTekst
 * converts and checks every free text, and throws an Exception that stops the run when a character
 * is one XML does not allow.
 */
#include "saft/SaftSkriver.h"

#include "saft/SaftKoder.h"

#include "core/Exceptions.h"
#include "core/Text.h"
#include "core/XMLWriter.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace sirko::saft {

namespace {

// The default namespace that SkrivSaftFil puts on the auditfile root element.
constexpr const char* kNavnerom = "urn:StandardAuditFile-Taxation-CashRegister:NO";
// What the standard's example writes: the author's own software and its version.
constexpr const char* kProgram = "zuridirad";
constexpr const char* kProgramleverandoer = "Sirko";
// What every Z report is, in the header and in each report's event text.
constexpr const char* kHvaFilenEr =
    "bakkontorets sammendrag av kassens oppgjør (KASSEOPPGJOER) med tallene regnet fra "
    "butikkens kvitteringer; ikke kassens elektroniske journal";

// ISO year-month-day form, used by every date element of the file.
std::string Dato(TDateTime t) {
    return FormatDateTime("yyyy-mm-dd", t);
}
std::string Tid(TDateTime t) {
    return FormatDateTime("hh:nn:ss", t);
}
// Day.month.year form, used only in warnings and in event texts.
std::string Dag(TDateTime t) {
    return FormatDateTime("dd.mm.yyyy", t);
}
// Two decimals for every amount element.
std::string Beloep(Currency c) {
    return c.ToString(2);
}
// A quantity: whole numbers as they are, anything else with the decimals it needs.
std::string Antall(double antall) {
    // Comparing the value with its floor picks the form: 3.0 is written with no decimals, 2.5 with
    // six.
    if (antall == std::floor(antall)) return TXMLWriter::FormatFloat(antall, 0);
    return TXMLWriter::FormatFloat(antall, 6);
}
// A count the standard wants non-negative.
std::string Heltall(double antall) {
    // Rounds to the nearest whole number and drops the sign, so -2.6 becomes "3"; counts of
    // returns, discounts, voids, training and open drawers are written this way.
    return std::to_string(std::llabs(std::llround(antall)));
}
// A rate with two decimals, used for vatPerc and in the error text of Mvakode.
std::string Sats(double prosent) {
    return TXMLWriter::FormatFloat(prosent, 2);
}
std::string Varegruppenavn(const TVaregruppe& g) {
    // A group with no name is written as "Varegruppe " followed by its id.
    return g.Navn.empty() ? "Varegruppe " + g.Id : g.Navn;
}
// Appended to each register description and Z report event text; an empty system name reads as not
// given in the store.
std::string Kassesystem(const std::string& navn) {
    return "Kassesystem: " + (navn.empty() ? std::string("ikke oppgitt i butikken") : navn) + ".";
}

// Writes everything below the root, holding the writer, the basis and the warning list by
// reference, so all three must outlive it. Its only own state is kasserere_, which every Kasse
// call fills and KontrollerKasserere reads, so one object must write all sales points before the
// check runs.
class TSkriver {
public:
    TSkriver(TXMLWriter& xml, const TSaftGrunnlag& g, std::vector<std::string>& advarsler)
        : xml_(xml), g_(g), advarsler_(advarsler) {}

    void Header() {
        // The fiscal year is the year of the period's start, so a period that crosses a new year
        // carries the first year.
        int aar = 0, maaned = 0, dag = 0;
        DecodeDate(g_.Fra, aar, maaned, dag);
        // The set drops duplicate register systems and sorts them, and only sales points with
        // registers count: points named "A", "A" and "" give "ikke oppgitt i butikken; A", because
        // the empty name sorts first.
        std::set<std::string> systemer;
        for (const TSalgssted& s : g_.Salgssteder)
            if (!s.Kasser.empty()) systemer.insert(s.Kassesystem);
        std::string kassesystemer;
        for (const std::string& navn : systemer)
            kassesystemer += (kassesystemer.empty() ? "" : "; ") +
                             (navn.empty() ? std::string("ikke oppgitt i butikken") : navn);
        xml_.StartElement("header");
        Felt("fiscalYear", std::to_string(aar));
        Felt("startDate", Dato(g_.Fra));
        Felt("endDate", Dato(g_.Til));
        Felt("curCode", "NOK");
        Felt("dateCreated", Dato(g_.Laget));
        Felt("timeCreated", Tid(g_.Laget));
        Felt("softwareDesc", kProgram);
        // The program version is cut to 20 characters; the header comment below is cut to 999.
        Felt("softwareVersion", SaftTekst("softwareVersion", g_.Programversjon, 20));
        Felt("softwareCompanyName", kProgramleverandoer);
        Felt("auditfileVersion", "1.0");
        Felt("headerComment",
             SaftTekst("headerComment",
                       std::string("Z-rapporter per kasse: hver er ") + kHvaFilenEr +
                           ". Filen har ingen kvitteringer (cashtransaction). Kassesystem: " +
                           (kassesystemer.empty() ? "ikke oppgitt i butikken" : kassesystemer) +
                           ".",
                       999));
        xml_.EndElement();
    }

    // Writes the company fields and then the master-data lists, in the order of the calls here,
    // straight into the company element that SkrivSaftFil opened.
    void Grunndata() {
        Felt("companyIdent", g_.Firma.Orgnr);
        Felt("companyName", SaftTekst("companyName", g_.Firma.Navn, 100));
        Felt("taxRegistrationCountry", "NO");
        // Tax registration id: the organisation number with "MVA" appended.
        Felt("taxRegIdent", g_.Firma.Orgnr + "MVA");
        Hovedbok();
        Mvakoder();
        Ansatte();
        Artikler();
        Basics();
    }

    // A sales point without a name is written as "Utsalgssted" and its number. Its registers
    // follow in the order of s.Kasser, all sharing the same pre-period totals and day reader.
    void Salgssted(const TSalgssted& s, const TGrandtotaler& foer, const TLesRegisterdag& les) {
        xml_.StartElement("location");
        Felt("name",
             SaftTekst("location/name",
                       s.Navn.empty() ? "Utsalgssted " + std::to_string(s.Nr) : s.Navn, 100));
        for (const TKasse& kasse : s.Kasser)
            Kasse(s, kasse, foer, les);
        xml_.EndElement();
    }

    // The cashiers' receipts of every register against their settlements, once all
    // registers are read.
    void KontrollerKasserere() {
        // Cashier settlements of the same business day and employee are merged: their figures are
        // summed and their ZNRs joined. ZNR 5 and 7 for one employee on one day give "5, 7" and a
        // single comparison.
        std::map<std::pair<TDateTime, int>, std::pair<TOppgjoerstall, std::string>> oppgjoer;
        for (const TKassereroppgjoer& o : g_.Kassereroppgjoer) {
            auto& [stall, znr] = oppgjoer[{o.Dag, o.Ansatt}];
            stall += o.Stall;
            znr += (znr.empty() ? "" : ", ") + std::to_string(o.Znr);
        }
        // For each employee and day found on receipts: with no settlement, a warning gives the
        // number of customers; otherwise the merged settlement is compared with the receipts
        // through Avvik.
        for (const auto& [noekkel, fraKvitteringer] : kasserere_) {
            const auto& [dag, ansatt] = noekkel;
            const auto o = oppgjoer.find(noekkel);
            if (o == oppgjoer.end()) {
                advarsler_.push_back("Ansatt " + std::to_string(ansatt) + " har " +
                                     std::to_string(fraKvitteringer.Kunder) +
                                     " kvitteringer salgsdøgnet " + Dag(dag) +
                                     ", men intet kassereroppgjør (KASSEREROPPGJOER)");
                continue;
            }
            MeldAvvik("Kassereroppgjør ZNR " + o->second.second + " (ansatt " +
                          std::to_string(ansatt) + ", salgsdøgn " + Dag(dag) + ")",
                      o->second.first, fraKvitteringer, "BETMIDOPPGJOER", "kassereroppgjøret");
        }
        // A settlement with no receipts for its employee and day is compared with
        // default-constructed figures; Avvik decides which of its fields are reported.
        for (const auto& [noekkel, o] : oppgjoer)
            if (!kasserere_.contains(noekkel))
                MeldAvvik("Kassereroppgjør ZNR " + o.second + " (ansatt " +
                              std::to_string(noekkel.second) + ", salgsdøgn " + Dag(noekkel.first) +
                              ")",
                          o.first, {}, "BETMIDOPPGJOER", "kassereroppgjøret");
    }

private:
    void Felt(const char* navn, const std::string& verdi) { xml_.WriteElement(navn, verdi); }

    // One warning per difference that Avvik returns, naming who, the field, the settlement's value
    // and the value the receipts give.
    void MeldAvvik(const std::string& hvem, const TOppgjoerstall& oppgjoeret,
                   const TOppgjoerstall& kvitteringene, const std::string& betmid,
                   const std::string& oppgjoersnavn) {
        for (const TAvvik& a : Avvik(oppgjoeret, kvitteringene, betmid))
            advarsler_.push_back(hvem + ": " + a.Felt + " er " + a.IOppgjoeret + " i " +
                                 oppgjoersnavn + ", kvitteringene gir " + a.IKvitteringene);
    }

    // One register: a Z report per settlement of the period, each with the receipts of
    // its business day (a day with more than one settlement: the receipts up to each
    // one's time); the grand totals carried through every receipt, settled or not.
    void Kasse(const TSalgssted& s, const TKasse& kasse, const TGrandtotaler& foer,
               const TLesRegisterdag& les) {
        const std::string navn =
            "Kasse " + std::to_string(kasse.Nr) + " på utsalgssted " + std::to_string(s.Nr);
        // A register with no settlement in the period gets no cashregister element. Its receipts
        // are still read day by day, so its grand totals and cashier sums stay complete.
        const bool medRapporter = !kasse.Oppgjoer.empty();
        if (medRapporter) {
            xml_.StartElement("cashregister");
            Felt("registerID", std::to_string(kasse.Nr));
            Felt("regDesc", SaftTekst("regDesc", navn + ". " + Kassesystem(s.Kassesystem), 999));
        }
        // Totals and the first receipt start from what the register carried into the period, or
        // zero and none when nothing was carried.
        const auto f = foer.find({s.Nr, kasse.Nr});
        TGrandTotal total = f == foer.end() ? TGrandTotal{} : f->second.Total;
        std::optional<TDateTime> foersteBong =
            f == foer.end() ? std::nullopt : f->second.FoersteBong;
        // An index into kasse.Oppgjoer that only moves forward, so the settlements must be in
        // ascending Dag order; each one is taken on the first day not earlier than its own.
        size_t neste = 0;
        // One pass per business day from Fra through Til; the half day added keeps the last day
        // despite fractional drift in TDateTime.
        for (TDateTime dag = g_.Fra; dag <= g_.Til + 0.5; dag += 1) {
            std::vector<const TKasseoppgjoer*> dagens;
            // dag + 0.5 takes the settlements dated dag: with dag at day 100, a settlement dated
            // 100 passes and one dated 101 waits for the next pass.
            for (; neste < kasse.Oppgjoer.size() && kasse.Oppgjoer[neste].Dag < dag + 0.5; ++neste)
                dagens.push_back(&kasse.Oppgjoer[neste]);
            // Only this day's receipts are held; the vector is freed at the end of each pass.
            const std::vector<TZBong> bonger = les(s.Nr, kasse.Nr, dag);
            // The first receipt seen in the period counts only when none was carried in.
            if (!bonger.empty() && !foersteBong) foersteBong = bonger.front().Tid;
            // A day of receipts without a settlement writes no report, only a warning. It still
            // advances the grand totals and the cashier sums, so the next Z report's totals
            // include it.
            if (dagens.empty()) {
                if (bonger.empty()) continue;
                const TZRapport z = BeregnZRapport(bonger, total);
                total = z.Grandtotal;
                LeggTilKasserere(dag, z);
                advarsler_.push_back(navn + " har " + std::to_string(bonger.size()) +
                                     " kvitteringer salgsdøgnet " + Dag(dag) +
                                     ", men intet kasseoppgjør: ingen Z-rapport for dagen (salget "
                                     "er med i grandtotalene)");
                continue;
            }
            // Receipts up to each settlement's time go to it; the last takes the rest.
            size_t b = 0;
            for (size_t i = 0; i < dagens.size(); ++i) {
                const TKasseoppgjoer& o = *dagens[i];
                std::vector<TZBong> sine;
                // With one settlement, all receipts go straight to it. With several, b walks the
                // receipts, which must be in time order, and stops at the first one later than
                // this settlement's Foretatt. With settlements at 14:00 and 22:00 and receipts at
                // 10:00, 15:00 and 21:00, the first report gets 10:00 and the last gets 15:00 and
                // 21:00. A settlement without Foretatt that is not last takes all remaining
                // receipts.
                if (dagens.size() > 1)
                    for (; b < bonger.size(); ++b) {
                        const bool sist = i + 1 == dagens.size();
                        if (!sist && o.Foretatt && bonger[b].Tid > *o.Foretatt) break;
                        sine.push_back(bonger[b]);
                    }
                // Each report starts from the previous report's grand total, so the totals run on
                // through all settlements of the day.
                const TZRapport z = BeregnZRapport(dagens.size() > 1 ? sine : bonger, total);
                total = z.Grandtotal;
                LeggTilKasserere(dag, z);
                // The report is written before the comparison, which checks the settlement's
                // stored figures against those computed from its receipts.
                ZRapport(s, kasse.Nr, o, z);
                MeldAvvik("Z-rapport ZNR " + std::to_string(o.Znr) + " (" + navn + ", salgsdøgn " +
                              Dag(o.Dag) + ")",
                          o.Stall, z.Stall, "BETMIDKASSEOPPGJOER", "kasseoppgjøret");
            }
        }
        // Warns when the register's first settlement ever falls on an earlier business day than
        // its first known receipt, or when it has no receipt at all, because the grand totals then
        // begin after the register started.
        if (medRapporter && kasse.FoersteOppgjoersdag &&
            (!foersteBong || g_.Salgsdoegn(*foersteBong) > *kasse.FoersteOppgjoersdag))
            advarsler_.push_back(
                navn + ": kassens første Z-rapport i butikken er fra " +
                Dag(*kasse.FoersteOppgjoersdag) + ", men butikkens kvitteringer fra kassen " +
                (foersteBong ? "begynner " + Dag(*foersteBong) : std::string("mangler")) +
                "; grandtotalene regnes fra butikkens første kvittering, ikke fra kassens start");
        // Closes the element only when it was opened above.
        if (medRapporter) xml_.EndElement();
    }

    // Adds each employee's figures from a report under (day, employee), so several registers and
    // settlements of one day sum into one entry.
    void LeggTilKasserere(TDateTime dag, const TZRapport& z) {
        for (const auto& [ansatt, sum] : z.Ansatte)
            kasserere_[{dag, ansatt}] += sum.Stall;
    }

    void Hovedbok() {
        // The ledger is left out when there are no accounts.
        if (g_.Kontoer.empty()) return;
        xml_.StartElement("generalLedger");
        for (const TKonto& k : g_.Kontoer) {
            xml_.StartElement("ledgerAccount");
            Felt("accID", std::to_string(k.Nr));
            Felt("accDesc", SaftTekst("accDesc", k.Navn, 999));
            xml_.EndElement();
        }
        xml_.EndElement();
    }

    // One detail per store rate, dated at the period's start; Mvakode throws for a rate without a
    // standard code. The description drops decimals on whole rates: 25 gives "MVA 25 %" and 11.11
    // gives "MVA 11.11 %". A rate outside the VAT act is marked as pant, and any other 0 rate as
    // exempt.
    void Mvakoder() {
        xml_.StartElement("vatCodeDetails");
        for (const TMvaNoekkel& sats : g_.MvaSatser) {
            const double p = sats.Prosent;
            xml_.StartElement("vatCodeDetail");
            Felt("vatCode", Mvakode(sats));
            Felt("dateOfEntry", Dato(g_.Fra));
            Felt("vatDesc", "MVA " + TXMLWriter::FormatFloat(p, p == std::floor(p) ? 0 : 2) + " %" +
                                (sats.UtenforMvaloven ? ", utenfor merverdiavgiftsloven (pant)"
                                 : p == 0             ? ", fritatt"
                                                      : ""));
            Felt("standardVatCode", Mvakode(sats));
            xml_.EndElement();
        }
        xml_.EndElement();
    }

    void Ansatte() {
        // Left out when there are no employees; each one listed gets the cashier role and an entry
        // at midnight of the period's start.
        if (g_.Ansatte.empty()) return;
        xml_.StartElement("employees");
        for (const TAnsatt& a : g_.Ansatte) {
            xml_.StartElement("employee");
            Felt("empID", std::to_string(a.Nr));
            Felt("dateOfEntry", Dato(g_.Fra));
            Felt("timeOfEntry", "00:00:00");
            if (!a.Fornavn.empty()) Felt("firstName", SaftTekst("firstName", a.Fornavn, 50));
            // The surname falls back to the first name, then to "Ansatt" and the number, so every
            // employee has one; firstName is written only when it is given.
            const std::string etternavn = !a.Etternavn.empty() ? a.Etternavn
                                          : !a.Fornavn.empty() ? a.Fornavn
                                                               : "Ansatt " + std::to_string(a.Nr);
            Felt("surName", SaftTekst("surName", etternavn, 100));
            xml_.StartElement("employeeRole");
            Felt("roleType", "Kasserer");
            xml_.EndElement();
            xml_.EndElement();
        }
        xml_.EndElement();
    }

    void Artikler() {
        // An article without a name is written as "Vare" and its number.
        if (g_.Artikler.empty()) return;
        xml_.StartElement("articles");
        for (const TArtikkel& a : g_.Artikler) {
            xml_.StartElement("article");
            Felt("artID", std::to_string(a.Nr));
            Felt("dateOfEntry", Dato(g_.Fra));
            Felt("artGroupID", a.Varegruppe);
            Felt("artDesc",
                 SaftTekst("artDesc", a.Navn.empty() ? "Vare " + std::to_string(a.Nr) : a.Navn,
                           999));
            xml_.EndElement();
        }
        xml_.EndElement();
    }

    void Basic(const char* type, const std::string& id, const std::string& forhaandsdefinert,
               const std::string& beskrivelse) {
        xml_.StartElement("basic");
        Felt("basicType", type);
        Felt("basicID", id);
        Felt("predefinedBasicID", forhaandsdefinert);
        Felt("basicDesc", SaftTekst("basicDesc", beskrivelse, 999));
        xml_.EndElement();
    }

    // The ids written here are the ones other elements refer to: kZRapportBasic is each event's
    // eventType, and BetalingBasic gives each payment's paymentType.
    void Basics() {
        xml_.StartElement("basics");
        for (const TVaregruppe& g : g_.Varegrupper)
            Basic("04", g.Id, g.Standard.Standardkode, Varegruppenavn(g));
        Basic("11", kKontantsalgBasic, "11001", "Kontantsalg");
        Basic("11", kReturBasic, "11006", "Retur");
        for (const TBetalingstypeDef& t : g_.Betalingstyper)
            Basic("12", BetalingBasic(t.Type), t.Standardkode, t.Navn);
        Basic("13", kZRapportBasic, "13009", "Z-rapport");
        xml_.EndElement();
    }

    // Throws when there is no standard code, which stops the whole file.
    std::string Mvakode(const TMvaNoekkel& sats) const {
        const auto kode = StandardMvaKode(sats.Prosent, sats.UtenforMvaloven);
        if (!kode)
            throw Exception("Mva-satsen " + Sats(sats.Prosent) +
                            " % har ingen standard mva-kode; SAF-T-filen skrives ikke");
        return *kode;
    }

    // A list the schema demands, of something the back office never learns: the
    // standard's "None" with zeros.
    void Ingen(const char* liste, const char* element, const char* type, const char* antall,
               const char* beloep) {
        xml_.StartElement(liste);
        xml_.StartElement(element);
        Felt(type, "None");
        Felt(antall, "0");
        Felt(beloep, "0.00");
        xml_.EndElement();
        xml_.EndElement();
    }

    // One row of type, count and amount; the count goes through Heltall, so it is written without
    // a sign.
    void Rad(const char* element, const char* type, const std::string& typeVerdi,
             const char* antall, double antallVerdi, const char* beloep, Currency beloepVerdi) {
        xml_.StartElement(element);
        Felt(type, typeVerdi);
        Felt(antall, Heltall(antallVerdi));
        Felt(beloep, Beloep(beloepVerdi));
        xml_.EndElement();
    }

    // The event time is OPPGJOERFORETATT when present, else the time of the last sale, else the
    // start of the business day after the settlement's day; either fallback adds a warning.
    void ZRapport(const TSalgssted& s, int kasse, const TKasseoppgjoer& o, const TZRapport& z) {
        TDateTime tatt = 0;
        if (o.Foretatt) {
            tatt = *o.Foretatt;
        } else {
            tatt = z.SisteSalg > 0 ? z.SisteSalg : g_.DagStart(o.Dag + 1);
            advarsler_.push_back("Z-rapport ZNR " + std::to_string(o.Znr) +
                                 " har intet OPPGJOERFORETATT; tiden skrives som " +
                                 FormatDateTime("dd.mm.yyyy hh:nn:ss", tatt));
        }
        const std::string znr = std::to_string(o.Znr);
        // The eventReport is nested inside the event; the two EndElement calls at the end close
        // them in reverse order.
        xml_.StartElement("event");
        Felt("eventID", "Z" + znr);
        Felt("eventType", kZRapportBasic);
        Felt("eventDate", Dato(tatt));
        Felt("eventTime", Tid(tatt));
        Felt("eventText",
             SaftTekst("eventText",
                       "Z-rapport " + znr + " for kasse " + std::to_string(kasse) + ", salgsdøgn " +
                           Dag(o.Dag) + ": " + kHvaFilenEr + ". " + Kassesystem(s.Kassesystem),
                       9999));
        xml_.StartElement("eventReport");
        Felt("reportID", znr);
        Felt("reportType", "Z report");
        Felt("companyIdent", g_.Firma.Orgnr);
        Felt("companyName", SaftTekst("companyName", g_.Firma.Navn, 100));
        // The report date is the settlement's business day while the time comes from tatt, so the
        // two can fall on different calendar days.
        Felt("reportDate", Dato(o.Dag));
        Felt("reportTime", Tid(tatt));
        Felt("registerID", std::to_string(kasse));
        // Sales, groups, payments, VAT, receipt counts and the return, discount, void and training
        // figures come from the receipts. The open-drawer count, corrections, pay-ins and pay-outs
        // come from the settlement row. Copies, proforma, delivery and the opening float are
        // written as zero.
        xml_.StartElement("reportTotalCashSales");
        Felt("totalCashSaleAmnt", Beloep(z.TotalSalg));
        xml_.EndElement();
        Varegrupper(z);
        Betalinger(z);
        MvaSatser(z);
        Felt("reportOpeningChangeFloat", "0.00");
        Felt("reportReceiptNum", std::to_string(z.Salgskvitteringer));
        Felt("reportOpenCashBoxNum", Heltall(o.Nullsalg));
        Felt("reportReceiptCopyNum", "0");
        Felt("reportReceiptCopyAmnt", "0.00");
        Felt("reportReceiptProformaNum", "0");
        Felt("reportReceiptProformaAmnt", "0.00");
        Felt("reportReturnNum", Heltall(z.Stall.Returer.Antall));
        Felt("reportReturnAmnt", Beloep(z.Stall.Returer.Beloep));
        Felt("reportDiscountNum", Heltall(z.Stall.Rabatter.Antall));
        Felt("reportDiscountAmnt", Beloep(z.Stall.Rabatter.Beloep));
        Felt("reportVoidTransNum", Heltall(z.Stall.Kanselleringer.Antall));
        Felt("reportVoidTransAmnt", Beloep(z.Stall.Kanselleringer.Beloep));
        xml_.StartElement("reportCorrLines");
        Rad("reportCorrLine", "corrLineType", "Korrigert siste linje", "corrLineNum",
            o.KorrSiste.Antall, "corrLineAmnt", o.KorrSiste.Beloep);
        Rad("reportCorrLine", "corrLineType", "Korrigert tidligere linje", "corrLineNum",
            o.KorrTidligere.Antall, "corrLineAmnt", o.KorrTidligere.Beloep);
        xml_.EndElement();
        Ingen("reportPriceInquiries", "reportPriceInquiry", "priceInquiryGroup", "priceInquiryNum",
              "priceInquiryAmnt");
        Ingen("reportOtherCorrs", "reportOtherCorr", "otherCorrType", "otherCorrNum",
              "otherCorrAmnt");
        Felt("reportReceiptDeliveryNum", "0");
        Felt("reportReceiptDeliveryAmnt", "0.00");
        Felt("reportTrainingNum", Heltall(z.Stall.Treninger.Antall));
        Felt("reportTrainingAmnt", Beloep(z.Stall.Treninger.Beloep));
        // The settlement keeps the amounts only; the count is not known.
        xml_.StartElement("reportPayIns");
        Rad("reportPayIn", "payInType", "Innbetaling", "payInNum", 0, "payInAmnt", o.Innbetalt);
        xml_.EndElement();
        xml_.StartElement("reportPayOuts");
        Rad("reportPayOut", "payOutType", "Utbetaling", "payOutNum", 0, "payOutAmnt", o.Utbetalt);
        xml_.EndElement();
        // The grand totals after this report's receipts, the same values carried on to the next
        // report.
        Felt("reportGrandTotalSales", Beloep(z.Grandtotal.Salg));
        Felt("reportGrandTotalReturn", Beloep(z.Grandtotal.Retur));
        Felt("reportGrandTotalSalesNet", Beloep(z.Grandtotal.Netto()));
        xml_.EndElement();
        xml_.EndElement();
    }

    // empID is written only for per-employee rows, and accID only when the group is known and has
    // an account.
    void Varegruppe(const char* element, const std::string& ansatt, const std::string& id,
                    const TAntallBeloep& sum) {
        xml_.StartElement(element);
        if (!ansatt.empty()) Felt("empID", ansatt);
        Felt("artGroupID", id);
        Felt("artGroupNum", Antall(sum.Antall));
        Felt("artGroupAmnt", Beloep(sum.Beloep));
        const TVaregruppe* gruppe = g_.Varegruppe(id);
        if (gruppe && gruppe->Konto) Felt("accID", std::to_string(*gruppe->Konto));
        xml_.EndElement();
    }

    // A report without groups still gets the list, with a "None" row. The per-employee list is
    // opened on its first row and left out when no employee has a group.
    void Varegrupper(const TZRapport& z) {
        if (z.Varegrupper.empty()) {
            Ingen("reportArtGroups", "reportArtGroup", "artGroupID", "artGroupNum", "artGroupAmnt");
        } else {
            xml_.StartElement("reportArtGroups");
            for (const auto& [id, sum] : z.Varegrupper)
                Varegruppe("reportArtGroup", "", id, sum);
            xml_.EndElement();
        }
        bool start = false;
        for (const auto& [ansatt, a] : z.Ansatte)
            for (const auto& [id, sum] : a.Varegrupper) {
                if (!start) xml_.StartElement("reportEmpArtGroups");
                start = true;
                Varegruppe("reportEmpArtGroup", std::to_string(ansatt), id, sum);
            }
        if (start) xml_.EndElement();
    }

    // accID is written only when the payment means is found among the basis's means.
    void Betaling(const char* element, const std::string& ansatt, const TBetalingstype& type,
                  const TAntallBeloep& sum) {
        xml_.StartElement(element);
        if (!ansatt.empty()) Felt("empID", ansatt);
        Felt("paymentType", BetalingBasic(type));
        Felt("paymentNum", Heltall(sum.Antall));
        Felt("paymentAmnt", Beloep(sum.Beloep));
        if (const TBetalingsmiddel* b = g_.Betalingsmiddel(type.Betalingsmiddel))
            Felt("accID", std::to_string(b->Konto));
        xml_.EndElement();
    }

    // The same pattern as Varegrupper: a "None" row when there are no payments, and a per-employee
    // list only when some employee has one.
    void Betalinger(const TZRapport& z) {
        if (z.Betalinger.empty()) {
            Ingen("reportPayments", "reportPayment", "paymentType", "paymentNum", "paymentAmnt");
        } else {
            xml_.StartElement("reportPayments");
            for (const auto& [type, sum] : z.Betalinger)
                Betaling("reportPayment", "", type, sum);
            xml_.EndElement();
        }
        bool start = false;
        for (const auto& [ansatt, a] : z.Ansatte)
            for (const auto& [type, sum] : a.Betalinger) {
                if (!start) xml_.StartElement("reportEmpPayments");
                start = true;
                Betaling("reportEmpPayment", std::to_string(ansatt), type, sum);
            }
        if (start) xml_.EndElement();
    }

    // Every rate of the store, those without sales with zeros, as the standard's example
    // does; a rate met on a receipt only is there too (the master data holds it).
    void MvaSatser(const TZRapport& z) {
        xml_.StartElement("reportCashSalesVat");
        for (const TMvaNoekkel& sats : g_.MvaSatser) {
            const auto s = z.MvaSatser.find(sats);
            // A rate with no sales on this report is written with zero amounts.
            const TMvaSum sum = s == z.MvaSatser.end() ? TMvaSum{} : s->second;
            xml_.StartElement("reportCashSaleVat");
            Felt("vatCode", Mvakode(sats));
            Felt("vatPerc", Sats(sats.Prosent));
            Felt("cashSaleAmnt", Beloep(sum.Netto));
            Felt("vatAmnt", Beloep(sum.Mva));
            Felt("vatAmntTp", "C");
            xml_.EndElement();
        }
        xml_.EndElement();
    }

    // The caller's writer, basis and warning list, shared by every method.
    TXMLWriter& xml_;
    const TSaftGrunnlag& g_;
    std::vector<std::string>& advarsler_;
    // Per business day and employee: the figures of their receipts over all registers.
    std::map<std::pair<TDateTime, int>, TOppgjoerstall> kasserere_;
};

} // namespace

// Counts characters, not bytes: with maks 3, "blåbær" becomes "blå", which is four bytes. Tab,
// line feed, carriage return and code points from 0x20 up, except 0xFFFE and 0xFFFF, pass. Any
// other character, or a length of 0 from DecodeUtf8At, throws an error naming the field.
std::string SaftTekst(const std::string& felt, const std::string& tekst, size_t maks) {
    const std::string utf8 = StoreTextToUtf8(tekst);
    std::string ut;
    size_t tegn = 0;
    for (size_t i = 0; i < utf8.size() && tegn < maks; ++tegn) {
        char32_t c = 0;
        const size_t lengde = DecodeUtf8At(utf8, i, c);
        const bool tillatt =
            c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
        if (!tillatt || lengde == 0)
            throw Exception("Feltet " + felt +
                            " har et tegn som XML ikke tillater; SAF-T-filen "
                            "skrives ikke");
        ut.append(utf8, i, lengde);
        i += lengde;
    }
    return ut;
}

// The warnings start as the basis's own and grow as the writer runs. An Exception from any step
// propagates, and then no warnings are returned.
std::vector<std::string> SkrivSaftFil(const std::string& filnavn, const TSaftGrunnlag& grunnlag,
                                      const TGrandtotaler& foerPerioden,
                                      const TLesRegisterdag& lesDag) {
    std::vector<std::string> advarsler = grunnlag.Advarsler;
    TXMLWriter xml(filnavn);
    xml.UseBOM = false;
    xml.SyncOnClose = true;
    TSkriver skriver(xml, grunnlag, advarsler);
    xml.StartDocument();
    xml.StartElement("auditfile");
    xml.WriteAttribute("xmlns", kNavnerom);
    skriver.Header();
    // Left open here: the master data and every location are written inside it.
    xml.StartElement("company");
    skriver.Grunndata();
    for (const TSalgssted& s : grunnlag.Salgssteder)
        skriver.Salgssted(s, foerPerioden, lesDag);
    xml.EndDocument();
    // Runs after the document is closed because it needs every register's receipts; it adds only
    // warnings, no XML.
    skriver.KontrollerKasserere();
    return advarsler;
}

} // namespace sirko::saft
