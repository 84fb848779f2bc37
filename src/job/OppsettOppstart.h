// The setup units' collaborators taken from the start-up modules: the layer class,
// the log, the parameter store, the program folder and the dialect in force. The entry
// calls this; everything else receives a TOppsettmiljoe.
#pragma once

#include "Oppsettmiljoe.h"

namespace sirko {

class TDBHelper;

TOppsettDialekt OppsettDialekt(const TDBHelper& dialekt);

TOppsettmiljoe OppsettmiljoeFraOppstart();

} // namespace sirko
