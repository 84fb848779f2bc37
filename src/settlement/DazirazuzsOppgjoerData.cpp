/*
 * Runs one stored report definition through the figures module for a single day and hands back its
 * posting dataset with duplicates folded. The constructor reads the definition name from the
 * parameters and builds the definitions store and the figures module. HentData fills the day's
 * criteria, finds the definition by its current name, passes the SQL definitions on and folds the
 * dataset that the figures module returns. That dataset stays owned by tall_, so
 * LagrePosteringsdata writes whatever the last HentData produced, and does nothing before one has
 * run.
 */
#include "DazirazuzsOppgjoerData.h"

#include "DatasetFunksjoner.h"

#include "core/Exceptions.h"
#include "core/Filer.h"
#include "engine/DataKriterier.h"
#include "engine/FinansOppgjoerdm.h"
#include "engine/FinansRapportDefinisjonerdm.h"
#include "services/ParametereDM.h"

#include <filesystem>

namespace sirko {

TDazirazuzsOppgjoerData::TDazirazuzsOppgjoerData(const TMiljoe& miljoe)
    : miljoe_(miljoe), dazirazuzsnavn_(miljoe.Parametere->ReadString("DAZIRAZUZSNAVN")) {
    tall_ = std::make_unique<TdmFinansoppgjoer>(miljoe);
    definisjoner_ = std::make_unique<TdmFinansRapportDefinisjoner>(
        miljoe.LagKlasse, miljoe.ProgramMappe, miljoe.Logg, miljoe.Databaser.Hoved);
}

void TDazirazuzsOppgjoerData::ImporterDefinisjoner() {
    definisjoner_->ImporterDefinisjoner();
    // The lists were read when the store was made: read them again.
    definisjoner_->OppdaterLister();
}

TDazirazuzsOppgjoerData::~TDazirazuzsOppgjoerData() = default;

TClientDataSet& TDazirazuzsOppgjoerData::HentData(const std::string& rapportnavn, TDateTime dato) {
    // The name is replaced, not just used once, so later calls of HentData(dato) also run this
    // definition.
    dazirazuzsnavn_ = rapportnavn;
    return HentData(dato);
}

TClientDataSet& TDazirazuzsOppgjoerData::HentData(TDateTime dato) {
    TDynRapCriteria kriterier;
    // Both bounds are the date part of dato, so any time of day in it gives the same single-day
    // run.
    kriterier.FraDato = DateOf(dato);
    kriterier.TilDato = DateOf(dato);
    // The deposit groups and departments are read from the parameters on every run, so a changed
    // parameter takes effect on the next day without rebuilding this object.
    TZRBParams& p = *miljoe_.Parametere;
    kriterier.VaregruppeNrPantInn = p.ReadInteger("VGRINNPANT");
    kriterier.AvdelingsNrPantInn = p.ReadInteger("AVDINNPANT");
    kriterier.VaregruppeNrPantUt = p.ReadInteger("VGRUTPANT");
    kriterier.AvdelingsNrPantUt = p.ReadInteger("AVDUTPANT");

    const TRapport* rapport = definisjoner_->FinnRapport(dazirazuzsnavn_);
    if (!rapport)
        throw Exception("Fant ikke rapportdefinisjonen " + dazirazuzsnavn_ +
                        " for konteringsoppgjøret");
    // The SQL definitions are handed over on every run rather than once, so they follow an import
    // done after construction.
    tall_->SettSQLDefinisjoner(definisjoner_->SQLDefinisjoner());
    tall_->HentRapportData(kriterier, rapport);
    TClientDataSet* data = tall_->cdsData();
    if (!data)
        throw Exception("Rapportdefinisjonen " + dazirazuzsnavn_ +
                        " har ingen seksjon med posteringsdata");

    TDatasetFunksjoner::SlaaSammenDuplikater(*data);
    data->First();
    return *data;
}

void TDazirazuzsOppgjoerData::LagrePosteringsdata() {
    TClientDataSet* data = tall_->cdsData();
    if (!data) return;
    // A reader never sees half a record.
    const std::filesystem::path fil = miljoe_.ProgramMappe + kPosteringsdataFil;
    // The new content goes to a ".ny" file first. If SaveToFile throws, the earlier file stays as
    // it was, and rename then replaces an existing target.
    const std::filesystem::path ny = fil.string() + ".ny";
    data->SaveToFile(ny.string());
    std::filesystem::rename(ny, fil);
    data->First();
}

} // namespace sirko
