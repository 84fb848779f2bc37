// The setup units' collaborators taken from the start-up modules: the layer class,
// the log, the parameter store, the program folder and the dialect in force. The entry
// calls this; everything else receives a TOppsettmiljoe.
#pragma once

#include "JobbLaas.h"
#include "Oppsettmiljoe.h"

#include <memory>

namespace sirko {

class TDBHelper;

TOppsettDialekt OppsettDialekt(const TDBHelper& dialekt);

TOppsettmiljoe OppsettmiljoeFraOppstart();

// The store's one-run lock, taken the way the posting job takes it: beside the
// embedded store's main file, or as the main session's application lock on SQL
// Server. The upgrades run under it, so two runs started at once never make the same
// change twice; null while another run holds it.
std::unique_ptr<TJobbLaas> TaButikkensJobbLaas();

} // namespace sirko
