#include "Nattplan.h"

namespace sirko {

std::vector<int> Nattplan(const TNattbilde& bilde) {
    std::vector<int> plan;
    std::set<int> tatt;
    const auto ta = [&](int dag) {
        if (tatt.insert(dag).second) plan.push_back(dag);
    };
    for (int dag : bilde.Uferdige)
        ta(dag);
    for (int dag : bilde.Endrede)
        ta(dag);
    // A day without receipts is not missing.
    for (int dag = bilde.FoersteDag; dag <= bilde.SisteDag; ++dag)
        if (bilde.MedBonger.count(dag) && !bilde.Oppgjorte.count(dag)) ta(dag);
    return plan;
}

int NyttMerke(int foersteDag, int sisteDag, const std::set<int>& oppgjorte,
              const std::set<int>& medBonger) {
    int dag = foersteDag;
    while (dag <= sisteDag && (oppgjorte.count(dag) || !medBonger.count(dag)))
        ++dag;
    return dag;
}

} // namespace sirko
