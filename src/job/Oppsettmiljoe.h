// What the setup import and the database upgrades work with: the same collaborators as
// the posting settlement (the layer class and the two store databases, the parameter
// store, the log, the program folder and the database product). The entry fills them
// from the start-up modules; tests fill them with their own store, so the units below
// never reach program-wide state.
#pragma once

#include "settlement/Posteringsmiljoe.h"

namespace sirko {

// The product behind the connections. InterBase cannot be reached on this platform;
// its statements are kept for the store's older servers and tested against a
// recording layer.
using TOppsettDialekt = TGenFeltDialekt;
using TOppsettmiljoe = TPosteringsmiljoe;

} // namespace sirko
