#include "saft/SaftSkriver.h"

#include "saft/SaftKoder.h"

#include "core/Exceptions.h"
#include "core/Text.h"
#include "core/XMLWriter.h"

#include <cmath>
#include <cstdio>

namespace sirko::saft {

namespace {

constexpr const char* kNavnerom = "urn:StandardAuditFile-Taxation-CashRegister:NO";
// What the standard's example writes: the author's own software and its version.
constexpr const char* kProgram = "zuridirad";
constexpr const char* kProgramleverandoer = "Sirko";

std::string Dato(TDateTime t) {
    return FormatDateTime("yyyy-mm-dd", t);
}
std::string Tid(TDateTime t) {
    return FormatDateTime("hh:nn:ss", t);
}
std::string Beloep(Currency c) {
    return c.ToString(2);
}
// A quantity: whole numbers as they are, anything else with the decimals it needs.
std::string Antall(double antall) {
    if (antall == std::floor(antall)) return TXMLWriter::FormatFloat(antall, 0);
    return TXMLWriter::FormatFloat(antall, 6);
}
std::string Heltall(double antall) {
    return std::to_string(static_cast<long long>(std::llround(antall)));
}
std::string Sats(double prosent) {
    return TXMLWriter::FormatFloat(prosent, 2);
}
std::string BetalingBasic(int nr) {
    return "BET" + std::to_string(nr);
}
std::string Varegruppenavn(const TVaregruppe& g) {
    return g.Navn.empty() ? "Varegruppe " + g.Id : g.Navn;
}

class TSkriver {
public:
    TSkriver(TXMLWriter& xml, const TSaftGrunnlag& g) : xml_(xml), g_(g) {}

    void Header() {
        int aar = 0, maaned = 0, dag = 0;
        DecodeDate(g_.Fra, aar, maaned, dag);
        xml_.StartElement("header");
        Felt("fiscalYear", std::to_string(aar));
        Felt("startDate", Dato(g_.Fra));
        Felt("endDate", Dato(g_.Til));
        Felt("curCode", "NOK");
        Felt("dateCreated", Dato(g_.Laget));
        Felt("timeCreated", Tid(g_.Laget));
        Felt("softwareDesc", kProgram);
        Felt("softwareVersion", SaftTekst("softwareVersion", g_.Programversjon, 20));
        Felt("softwareCompanyName", kProgramleverandoer);
        Felt("auditfileVersion", "1.0");
        Felt("headerComment", "Z-rapporter per kasse og salgsdøgn");
        xml_.EndElement();
    }

    void Grunndata() {
        Felt("companyIdent", g_.Firma.Orgnr);
        Felt("companyName", SaftTekst("companyName", g_.Firma.Navn, 100));
        Felt("taxRegistrationCountry", "NO");
        Felt("taxRegIdent", g_.Firma.Orgnr + "MVA");
        Hovedbok();
        Mvakoder();
        Ansatte();
        Artikler();
        Basics();
    }

    void Salgssted(const TSalgssted& s, const TGrandtotaler& foer, const TLesRegisterdag& les) {
        xml_.StartElement("location");
        Felt("name",
             SaftTekst("location/name",
                       s.Navn.empty() ? "Utsalgssted " + std::to_string(s.Nr) : s.Navn, 100));
        const std::vector<int> kontantMidler = g_.KontantMidler();
        for (const TKasse& kasse : s.Kasser) {
            xml_.StartElement("cashregister");
            Felt("registerID", std::to_string(kasse.Nr));
            Felt("regDesc", "Kasse " + std::to_string(kasse.Nr));
            const auto f = foer.find({s.Nr, kasse.Nr});
            TGrandTotal total = f == foer.end() ? TGrandTotal{} : f->second;
            for (TDateTime dag = g_.Fra; dag <= g_.Til + 0.5; dag += 1) {
                const std::vector<TZBong> bonger = les(s.Nr, kasse.Nr, dag);
                if (bonger.empty()) continue;
                const TZRapport z = BeregnZRapport(bonger, total, kontantMidler);
                total = z.Grandtotal;
                ZRapport(s.Nr, kasse.Nr, dag, z);
            }
            xml_.EndElement();
        }
        xml_.EndElement();
    }

private:
    void Felt(const char* navn, const std::string& verdi) { xml_.WriteElement(navn, verdi); }

    void Hovedbok() {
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

    void Mvakoder() {
        xml_.StartElement("vatCodeDetails");
        for (double sats : g_.MvaSatser) {
            xml_.StartElement("vatCodeDetail");
            Felt("vatCode", Mvakode(sats));
            Felt("dateOfEntry", Dato(g_.Fra));
            Felt("vatDesc",
                 "MVA " + TXMLWriter::FormatFloat(sats, sats == std::floor(sats) ? 0 : 2) + " %");
            Felt("standardVatCode", Mvakode(sats));
            xml_.EndElement();
        }
        xml_.EndElement();
    }

    void Ansatte() {
        if (g_.Ansatte.empty()) return;
        xml_.StartElement("employees");
        for (const TAnsatt& a : g_.Ansatte) {
            xml_.StartElement("employee");
            Felt("empID", std::to_string(a.Nr));
            Felt("dateOfEntry", Dato(g_.Fra));
            Felt("timeOfEntry", "00:00:00");
            if (!a.Fornavn.empty()) Felt("firstName", SaftTekst("firstName", a.Fornavn, 50));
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

    void Basics() {
        xml_.StartElement("basics");
        for (const TVaregruppe& g : g_.Varegrupper)
            Basic("04", g.Id, "04003", Varegruppenavn(g));
        Basic("11", kKontantsalgBasic, "11001", "Kontantsalg");
        Basic("11", kReturBasic, "11006", "Retur");
        for (const TBetalingsmiddel& b : g_.Betalingsmidler)
            Basic("12", BetalingBasic(b.Nr), Betalingstype(b.Navn, b.Kontant), b.Navn);
        Basic("13", kZRapportBasic, "13009", "Z-rapport");
        xml_.EndElement();
    }

    std::string Mvakode(double sats) const {
        const auto kode = StandardMvaKode(sats);
        if (!kode)
            throw Exception("Mva-satsen " + Sats(sats) +
                            " % har ingen standard mva-kode; SAF-T-filen skrives ikke");
        return *kode;
    }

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

    void ZRapport(int salgssted, int kasse, TDateTime dag, const TZRapport& z) {
        const std::string id = FormatDateTime("yyyymmdd", dag) + "-" + std::to_string(salgssted) +
                               "-" + std::to_string(kasse);
        xml_.StartElement("event");
        Felt("eventID", "Z" + id);
        Felt("eventType", kZRapportBasic);
        Felt("eventDate", Dato(z.SisteSalg));
        Felt("eventTime", Tid(z.SisteSalg));
        Felt("eventText", "Z-rapport " + Dato(dag));
        xml_.StartElement("eventReport");
        Felt("reportID", id);
        Felt("reportType", "Z report");
        Felt("companyIdent", g_.Firma.Orgnr);
        Felt("companyName", SaftTekst("companyName", g_.Firma.Navn, 100));
        Felt("reportDate", Dato(dag));
        Felt("reportTime", Tid(z.SisteSalg));
        Felt("registerID", std::to_string(kasse));
        xml_.StartElement("reportTotalCashSales");
        Felt("totalCashSaleAmnt", Beloep(z.TotalSalg));
        xml_.EndElement();
        Varegrupper(z);
        Betalinger(z);
        MvaSatser(z);
        Felt("reportOpeningChangeFloat", "0.00");
        Felt("reportReceiptNum", std::to_string(z.Bonger));
        Felt("reportOpenCashBoxNum", std::to_string(z.Skuffaapninger));
        Felt("reportReceiptCopyNum", "0");
        Felt("reportReceiptCopyAmnt", "0.00");
        Felt("reportReceiptProformaNum", "0");
        Felt("reportReceiptProformaAmnt", "0.00");
        Felt("reportReturnNum", Heltall(z.Returer.Antall));
        Felt("reportReturnAmnt", Beloep(z.Returer.Beloep));
        Felt("reportDiscountNum", Heltall(z.Rabatter.Antall));
        Felt("reportDiscountAmnt", Beloep(z.Rabatter.Beloep));
        Felt("reportVoidTransNum", Heltall(z.Kanselleringer.Antall));
        Felt("reportVoidTransAmnt", Beloep(z.Kanselleringer.Beloep));
        Ingen("reportCorrLines", "reportCorrLine", "corrLineType", "corrLineNum", "corrLineAmnt");
        Ingen("reportPriceInquiries", "reportPriceInquiry", "priceInquiryGroup", "priceInquiryNum",
              "priceInquiryAmnt");
        Ingen("reportOtherCorrs", "reportOtherCorr", "otherCorrType", "otherCorrNum",
              "otherCorrAmnt");
        Felt("reportReceiptDeliveryNum", "0");
        Felt("reportReceiptDeliveryAmnt", "0.00");
        Felt("reportTrainingNum", Heltall(z.Treninger.Antall));
        Felt("reportTrainingAmnt", Beloep(z.Treninger.Beloep));
        Felt("reportGrandTotalSales", Beloep(z.Grandtotal.Salg));
        Felt("reportGrandTotalReturn", Beloep(z.Grandtotal.Retur));
        Felt("reportGrandTotalSalesNet", Beloep(z.Grandtotal.Netto()));
        xml_.EndElement();
        xml_.EndElement();
    }

    void Varegrupper(const TZRapport& z) {
        if (z.Varegrupper.empty()) {
            Ingen("reportArtGroups", "reportArtGroup", "artGroupID", "artGroupNum", "artGroupAmnt");
            return;
        }
        xml_.StartElement("reportArtGroups");
        for (const auto& [id, sum] : z.Varegrupper) {
            xml_.StartElement("reportArtGroup");
            Felt("artGroupID", id);
            Felt("artGroupNum", Antall(sum.Antall));
            Felt("artGroupAmnt", Beloep(sum.Beloep));
            const TVaregruppe* gruppe = g_.Varegruppe(id);
            if (gruppe && gruppe->Konto) Felt("accID", std::to_string(*gruppe->Konto));
            xml_.EndElement();
        }
        xml_.EndElement();
    }

    void Betalinger(const TZRapport& z) {
        if (z.Betalinger.empty()) {
            Ingen("reportPayments", "reportPayment", "paymentType", "paymentNum", "paymentAmnt");
            return;
        }
        xml_.StartElement("reportPayments");
        for (const auto& [nr, sum] : z.Betalinger) {
            xml_.StartElement("reportPayment");
            Felt("paymentType", BetalingBasic(nr));
            Felt("paymentNum", Heltall(sum.Antall));
            Felt("paymentAmnt", Beloep(sum.Beloep));
            if (const TBetalingsmiddel* b = g_.Betalingsmiddel(nr))
                Felt("accID", std::to_string(b->Konto));
            xml_.EndElement();
        }
        xml_.EndElement();
    }

    // Every rate of the store, those without sales with zeros, as the standard's example
    // does; a rate met on a receipt only is there too (the master data holds it).
    void MvaSatser(const TZRapport& z) {
        xml_.StartElement("reportCashSalesVat");
        for (double sats : g_.MvaSatser) {
            const auto s = z.MvaSatser.find(sats);
            const TMvaSum sum = s == z.MvaSatser.end() ? TMvaSum{} : s->second;
            xml_.StartElement("reportCashSaleVat");
            Felt("vatCode", Mvakode(sats));
            Felt("vatPerc", Sats(sats));
            Felt("cashSaleAmnt", Beloep(sum.Netto));
            Felt("vatAmnt", Beloep(sum.Mva));
            Felt("vatAmntTp", "C");
            xml_.EndElement();
        }
        xml_.EndElement();
    }

    TXMLWriter& xml_;
    const TSaftGrunnlag& g_;
};

} // namespace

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

void SkrivSaftFil(const std::string& filnavn, const TSaftGrunnlag& grunnlag,
                  const TGrandtotaler& foerPerioden, const TLesRegisterdag& lesDag) {
    TXMLWriter xml(filnavn);
    xml.UseBOM = false;
    xml.SyncOnClose = true;
    TSkriver skriver(xml, grunnlag);
    xml.StartDocument();
    xml.StartElement("auditfile");
    xml.WriteAttribute("xmlns", kNavnerom);
    skriver.Header();
    xml.StartElement("company");
    skriver.Grunndata();
    for (const TSalgssted& s : grunnlag.Salgssteder)
        skriver.Salgssted(s, foerPerioden, lesDag);
    xml.EndDocument();
}

} // namespace sirko::saft
