// The nightly posting job: settles the requested day (or the default day), then
// catches up: rebuilds unapproved settlements, re-settles days whose cashier or day
// settlements changed, settles days that have none, and finally tells the staff about
// settlements that have waited too long for export. Each day is generated, checked and
// approved by the settlement object as one all-or-nothing unit.
#pragma once

#include "BaseTidsstyrtJobb.h"
#include "Jobboppsett.h"

#include "core/DateTime.h"
#include "settlement/Posteringsmiljoe.h"

#include <string>

namespace sirko {

class TDazirazuzsOppgjoer;

class TDazirazuzsOppgjoerJobb : public TBaseTidsstyrtJobb {
public:
    explicit TDazirazuzsOppgjoerJobb(const TPosteringsmiljoe& miljoe);

    void UtfoerJobb(const std::string& innstillinger) override;
    void HentJobboppsett(const std::string& innstillinger);
    void UtfoerJobbForDato(TDateTime dato);
    void SjekkDazirazuzsOppgjoer();
    void GenererMeldingOmUsendteOppgjoer();
    TDateTime Maksdato();
    void GodkjennForDato(TDazirazuzsOppgjoer& oppgjoer, TDateTime dato);

    std::string Rapportnavn;
    TJobboppsett Oppsett;

private:
    void Info(const std::string& tekst);

    const TPosteringsmiljoe& miljoe_;
};

} // namespace sirko
