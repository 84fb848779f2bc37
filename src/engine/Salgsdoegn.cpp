#include "Salgsdoegn.h"

#include "services/ParametereDM.h"

#include <cmath>

namespace sirko {

TSalgsdoegnregel TSalgsdoegnregel::FraParametere(TZRBParams& parametere) {
    return TSalgsdoegnregel(parametere.ReadInteger("DOGNFORSKYVNING"));
}

TSalgsdoegn TSalgsdoegnregel::Doegn(TDateTime dato) const {
    const TDateTime d = DateOf(dato);
    return {d, Start(d), Start(d + 1)};
}

// Compared with the windows' own bounds, so that a receipt stamped exactly at a day's
// start belongs to that day here as in every query.
TDateTime TSalgsdoegnregel::DatoFor(TDateTime tidspunkt) const {
    TDateTime d = std::floor(tidspunkt - timer_ / 24.0);
    while (tidspunkt < Start(d))
        d -= 1;
    while (tidspunkt >= Start(d + 1))
        d += 1;
    return d;
}

} // namespace sirko
