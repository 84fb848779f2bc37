#include "saft/SaftGrunnlag.h"

namespace sirko::saft {

std::vector<int> TSaftGrunnlag::KontantMidler() const {
    std::vector<int> nr;
    for (const TBetalingsmiddel& b : Betalingsmidler)
        if (b.Kontant) nr.push_back(b.Nr);
    return nr;
}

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

} // namespace sirko::saft
