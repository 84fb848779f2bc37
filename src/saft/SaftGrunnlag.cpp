/*
 * Looks up the foundation's lists by linear scan and answers a pointer into the vector, or null
 * when nothing matches; a pointer stays valid only while its vector is left unchanged.
 */
#include "saft/SaftGrunnlag.h"

namespace sirko::saft {

const TBetalingsmiddel* TSaftGrunnlag::Betalingsmiddel(int nr) const {
    for (const TBetalingsmiddel& b : Betalingsmidler)
        if (b.Nr == nr) return &b;
    return nullptr;
}

const TVaregruppe* TSaftGrunnlag::Varegruppe(const std::string& id) const {
    for (const TVaregruppe& g : Varegrupper)
        if (g.Id == id) return &g;
    return nullptr;
}

const TBetalingstypeDef* TSaftGrunnlag::Betalingstype(const TBetalingstype& type) const {
    for (const TBetalingstypeDef& t : Betalingstyper)
        if (t.Type == type) return &t;
    return nullptr;
}

std::string BetalingBasic(const TBetalingstype& type) {
    std::string id = "BET" + std::to_string(type.Betalingsmiddel);
    // Card type 0 means no card: means 3 gives "BET3", means 3 with card type 7 gives "BET3-7".
    if (type.Korttype != 0) id += "-" + std::to_string(type.Korttype);
    return id;
}

} // namespace sirko::saft
