// The store connections a benchmark process opens, the way the program opens them at
// start-up: the three store databases of the program folder, registered by name, with
// the layer class set.
#pragma once

#include "db/BaseDataAccessLayer.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"

#include <memory>

namespace sirko::bench {

inline std::unique_ptr<TdmdbxMain> KobleButikk() {
    DataAccessLayerClass = TdbXDataAccessLayer::Factory();
    auto tilkoblinger = std::make_unique<TdmdbxMain>();
    for (int i : {0, 1, 2})
        tilkoblinger->ConnectDatabase(i, tilkoblinger->UseMSSQL());
    return tilkoblinger;
}

} // namespace sirko::bench
