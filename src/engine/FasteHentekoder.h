// The built-in fetch codes of the figures module. A code's tens digit chooses the
// settlement family (1 cashier, 2 till, 3 day), its units digit the granularity; each
// runs a main query and a companion query of payment means for the period, and every
// main row becomes a result row whose FELT columns are the section's formulas on that
// row. Codes 100-103 fill the VAT, bag-number, bank-card and line-settlement tables
// that layouts read through their pipelines (plDagMva, plPosenr,
// plBankkortAvstemming, plKHSData).
#pragma once

#include "engine/FormelBeregning.h"
#include "engine/FormelVerdier.h"
#include "engine/RapportDefinisjon.h"

#include "core/ClientDataSet.h"
#include "db/BaseDataAccessLayer.h"
#include "engine/Pipeline.h"

#include <memory>
#include <string>

namespace sirko {

class TFasteHentekoder {
public:
    // Layers come from lagKlasse on the databases named; the pipelines are registered
    // under eier.
    TFasteHentekoder(TDataAccessLayerClass lagKlasse, TKomponentEier* eier,
                     TDatabasenavn databaser = {});
    ~TFasteHentekoder();
    TFasteHentekoder(const TFasteHentekoder&) = delete;
    TFasteHentekoder& operator=(const TFasteHentekoder&) = delete;

    // Starts a report run: formulas that cannot be evaluated are reported through
    // feilLogg once per formula and run.
    void NyKjoering(TFormelBeregner::TFeilLogg feilLogg);

    // Runs one fetch code for the days fra to til (both included) and appends its rows
    // to resultat. Raises an error when the element is not a whole number.
    void HentKodeData(const std::string& element, const TRapportSeksjon& seksjon,
                      TClientDataSet& resultat, TDateTime fra, TDateTime til);

    TClientDataSet& DagMva() { return dagMva_; }
    TClientDataSet& Posenr() { return posenr_; }
    TClientDataSet& BankkortAvstemming() { return bankkort_; }
    TClientDataSet& KHSData() { return khs_; }

private:
    struct TSpoerringer;
    void FyllRader(int kode, TClientDataSet& hoved, const TRapportSeksjon& seksjon,
                   TClientDataSet& resultat, TClientDataSet* betMid);
    void HentKode38(const TRapportSeksjon& seksjon, TClientDataSet& resultat, TDateTime fra,
                    TDateTime til);
    void HentSpesial(int kode, TClientDataSet& resultat, TDateTime fra, TDateTime til);
    std::unique_ptr<TClientDataSet> Aapne(const char* sql, const std::vector<Variant>& verdier);

    TDataAccessLayerClass lagKlasse_;
    TDatabasenavn databaser_;
    std::unique_ptr<TDataAccessLayer> lag_;
    TFinansOppgjoerFormelVerdi summer_;
    std::unique_ptr<TFormelBeregner> beregner_;
    TClientDataSet dagMva_, posenr_, bankkort_, khs_;
    std::unique_ptr<TDataPipeline> plDagMva_, plPosenr_, plBankkort_, plKHS_;
};

} // namespace sirko
