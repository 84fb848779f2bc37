// The settlement figures module: runs a report definition for a period and leaves the
// figures in in-memory tables, one per section (with a pipeline named after the
// section), a header row with the company and period texts, and a day list ending in
// the "Sum perioden" row that loop sections hang under. SQL sections are filled from
// numbered statements merged row by row on their link column (a hash of the link
// values keeps the merge linear in rows); names are looked up, empty numbers may show
// as 0, and rows are marked where they exceed a threshold.
//
// Sections of fixed fetch codes are served by HentKodeData through TFasteHentekoder,
// with one formula evaluator per run whose complaints go to the log (module 22).
#pragma once

#include "DataKriterier.h"
#include "RapportDataProvider.h"
#include "RapportDefinisjon.h"

#include "core/ClientDataSet.h"
#include "db/BaseDataAccessLayer.h"
#include "engine/GenFelt.h"
#include "engine/Miljoe.h"
#include "engine/Pipeline.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sirko {

class TZRBParams;
class TLogg;
class TFasteHentekoder;

// Raised for what a build cannot run (kept for callers that catch it).
class EIkkeTilgjengelig : public Exception {
public:
    using Exception::Exception;
};

class TdmFinansoppgjoer {
public:
    explicit TdmFinansoppgjoer(TMiljoe miljoe);
    virtual ~TdmFinansoppgjoer();
    TdmFinansoppgjoer(const TdmFinansoppgjoer&) = delete;
    TdmFinansoppgjoer& operator=(const TdmFinansoppgjoer&) = delete;

    // Runs the report for the criteria's period. A missing report raises an error; the
    // first failing step ends the run with what was filled so far. The criteria's sales
    // point is the same afterwards as before.
    void HentRapportData(TDynRapCriteria& kriterier, const TRapport* rapport, bool ikkeVis = false);
    // The SQL definitions of the following runs; shared, so a reload elsewhere cannot
    // free them under a run.
    void SettSQLDefinisjoner(std::shared_ptr<TSQLDefinisjonListe> liste);

    // The first section's table after a run; null before a run or without sections.
    TClientDataSet* cdsData() const { return cdsData_; }
    TClientDataSet& RapportHeaderInfo() { return header_; }
    // The day list of the last run; null before the first run.
    TClientDataSet* DagListe() const { return dager_.get(); }
    int AntallSeksjoner() const { return static_cast<int>(providere_.size()); }
    TRapportDataProvider& DataProvider(int i) { return *providere_.at(static_cast<size_t>(i)); }
    bool HarData() const { return harData_; }
    const TRapport* Rapport() const { return rapport_; }
    // The threshold messages of the last run, section by section.
    const std::vector<std::string>& TerskelMeldinger() const { return terskelMeldinger_; }
    TKomponentEier& Komponenter() { return eier_; }
    // The tables of fetch codes 100-103 (VAT, bag numbers, bank cards, line settlements).
    TFasteHentekoder& Hentekoder() { return *hentekoder_; }

    std::string JuridiskNavn() const;
    std::string ButikkNavn() const;
    std::string ForetaksNr() const;
    double ButikkNr() const;
    int EgenId() const;
    int64_t EanLokasjonsNr() const;

    void FyllRapportHode(const TDynRapCriteria& kriterier, const TRapport& rapport);

protected:
    // A fixed fetch code element for the days fra to til.
    virtual void HentKodeData(const std::string& element, TRapportSeksjon& seksjon,
                              TClientDataSet& resultat, TDateTime fra, TDateTime til);

private:
    struct TNavneOppslag;
    void FjernProvidere();
    void HentSeksjon(int indeks, TDynRapCriteria& kriterier);
    void HentSQLData(const std::string& element, TDynRapCriteria& kriterier,
                     TRapportSeksjon& seksjon, TClientDataSet& resultat);
    void HentDataFraSQL(const TSQLDefinisjon& d, TClientDataSet& resultat,
                        const TRapportSeksjon& seksjon, const TDynRapCriteria& kriterier);
    // Names the result's numbers (cashiers, sales points, accounts, departments, ...)
    // from the master tables, read once per run.
    void SlaaOppNavn(TClientDataSet& resultat);
    std::vector<std::function<void()>> Navnesteg(TClientDataSet& resultat);
    using TNavnetabell = std::unordered_map<int64_t, std::string>;
    const TNavnetabell& Navnetabell(std::optional<TNavnetabell>& kart, const char* sql);
    std::optional<std::string> Kasserernavn(const TField& nr);
    const std::string& KasseNrListe(int64_t znr);
    std::vector<int> Utsalgssteder(const TDynRapCriteria& kriterier);
    bool LesFlagg(const char* navn) const;
    void LogFeil(const std::string& tekst) const;

    TMiljoe miljoe_;
    std::unique_ptr<TDataAccessLayer> lag_;
    std::unique_ptr<TClientDataSet> system_;
    std::shared_ptr<TSQLDefinisjonListe> sqlDefinisjoner_;
    const TRapport* rapport_ = nullptr;
    bool harData_ = true;
    bool visNullSom0_ = false;
    std::vector<std::string> terskelMeldinger_;

    // Declared before everything that registers pipelines under it.
    TKomponentEier eier_;
    TClientDataSet header_;
    std::unique_ptr<TClientDataSet> dager_;
    std::vector<std::unique_ptr<TRapportDataProvider>> providere_;
    TClientDataSet* cdsData_ = nullptr;
    std::unique_ptr<TDataPipeline> plRapportHeader_, plDato_, plData_;
    std::unique_ptr<TNavneOppslag> oppslag_;
    std::unique_ptr<TFasteHentekoder> hentekoder_;
};

} // namespace sirko
