// The collaborators of the setup units and of the posting settlement, taken from the
// start-up modules: the layer class, the log, the parameter store, the program folder
// and the dialect in force. Only the entry calls these; everything else receives them.
#pragma once

#include "JobbLaas.h"
#include "engine/Miljoe.h"

#include <memory>

namespace sirko {

// For the setup units, the job, the posting data and the export alike.
TMiljoe MiljoeFraOppstart();

// The store's one-run lock, taken the way the posting job takes it: beside the
// embedded store's main file, or as the main session's application lock on SQL
// Server. The upgrades run under it, so two runs started at once never make the same
// change twice; null while another run holds it.
std::unique_ptr<TJobbLaas> TaButikkensJobbLaas();
// Whether a run holds the embedded store's lock now, asked without taking it (for the
// plan, which writes nothing); SQL Server's application lock is not asked.
bool ButikkenHoldesAvEnKjoering();

} // namespace sirko
