// What the datapacket tests share: the rows of a dataset's view as values, so that a
// loaded packet can be compared with the rows a test expects in one expression.
#pragma once

#include "core/ClientDataSet.h"

#include <vector>

namespace sirko::testing {

inline std::vector<std::vector<Variant>> ViewRows(TClientDataSet& ds) {
    std::vector<std::vector<Variant>> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        rows.emplace_back();
        for (int i = 0; i < ds.FieldCount(); ++i)
            rows.back().push_back(ds.Fields(i).AsVariant());
    }
    return rows;
}

} // namespace sirko::testing
