// The procedures of the embedded store, which has no stored procedures of its own: a
// procedure is a row of PROSEDYRE (NAVN, SQLTEKST) whose body the layer runs here,
// statement by statement, inside a savepoint so that it takes effect whole or not at
// all. The body's distinct ":name" markers, in order of first appearance, are the
// procedure's parameters; the answer is the first column of the last row of the last
// result that had rows.
#pragma once

#include "core/Variant.h"

#include <string>
#include <vector>

namespace sirko {

class TdbXDataAccessLayer;

// The statements of a procedure body: split at ";" outside literals and quoted
// names, comments dropped (some drivers split at every ";" they see, comments
// included), empty statements left out.
std::vector<std::string> SplitProcedureBody(const std::string& body);

class TEmbeddedProcedureRunner {
public:
    // Statements run through layer, in its dialect and on its connection.
    explicit TEmbeddedProcedureRunner(TdbXDataAccessLayer& layer) : layer_(layer) {}

    // Runs procedure procName with values bound to its parameters by position; raises
    // when there is no such procedure, when more values than parameters are given or a
    // statement needs a parameter without a value.
    int Run(const std::string& procName, const std::vector<Variant>& values);

private:
    TdbXDataAccessLayer& layer_;
};

} // namespace sirko
