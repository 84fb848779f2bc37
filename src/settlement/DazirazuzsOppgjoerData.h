// The posting data of a day: the stored report definition run through the figures
// module for that single day, its duplicates folded into their partners and its empty
// rows dropped. The owner imports a waiting delivery first (ImporterDefinisjoner), and
// keeps the result beside the program as konteringsoppgjoer.cds (LagrePosteringsdata),
// a record for whoever wants to see what the job posted from; it is never read back.
#pragma once

#include "engine/Miljoe.h"

#include "core/ClientDataSet.h"
#include "core/DateTime.h"

#include <memory>
#include <string>

namespace sirko {

class TdmFinansoppgjoer;
class TdmFinansRapportDefinisjoner;

inline constexpr const char* kPosteringsdataFil = "konteringsoppgjoer.cds";

class TDazirazuzsOppgjoerData {
public:
    // Reads DAZIRAZUZSNAVN and the stored definitions.
    explicit TDazirazuzsOppgjoerData(const TMiljoe& miljoe);
    ~TDazirazuzsOppgjoerData();
    TDazirazuzsOppgjoerData(const TDazirazuzsOppgjoerData&) = delete;
    TDazirazuzsOppgjoerData& operator=(const TDazirazuzsOppgjoerData&) = delete;

    // Imports the definition files delivered beside the program, so that a definition
    // delivered just now is the one that runs.
    void ImporterDefinisjoner();
    // Runs the definition for the whole day of dato; the dataset belongs to this
    // object. An unknown definition, or one without a section, raises an error naming it.
    TClientDataSet& HentData(TDateTime dato);
    TClientDataSet& HentData(const std::string& rapportnavn, TDateTime dato);
    // Keeps the last result as kPosteringsdataFil in the program folder, written whole
    // under a temporary name first.
    void LagrePosteringsdata();

    const std::string& Dazirazuzsnavn() const { return dazirazuzsnavn_; }

private:
    const TMiljoe& miljoe_;
    std::string dazirazuzsnavn_;
    std::unique_ptr<TdmFinansRapportDefinisjoner> definisjoner_;
    std::unique_ptr<TdmFinansoppgjoer> tall_;
};

} // namespace sirko
