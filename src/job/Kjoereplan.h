// What a -ZURIDIRAD run started at this moment would do, told before it is run: the
// night's day and the catch-up's days with the reason each is taken, what becomes of
// each (settled, rebuilt, left approved, waiting for its business day to end), whether
// it would be approved, which settlements would be exported, which reports wait and
// which files would be shipped. Everything is read from the store and the folders
// through the same decisions the run takes; nothing is written, not even a log row.
#pragma once

#include "engine/Miljoe.h"

#include <string>
#include <vector>

namespace sirko {

// The plan's lines. The settings are those of -PARAMS; a DATO that is not a date raises
// like the run's.
std::vector<std::string> Kjoereplan(const TMiljoe& miljoe, const std::string& innstillinger);

} // namespace sirko
