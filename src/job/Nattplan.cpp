#include "Nattplan.h"

namespace sirko {

std::vector<TNattpost> NattplanMedGrunner(const TNattbilde& bilde) {
    std::vector<TNattpost> plan;
    std::set<int> tatt;
    const auto ta = [&](int dag, TNattgrunn grunn) {
        if (tatt.insert(dag).second) plan.push_back({dag, grunn});
    };
    for (int dag : bilde.Uferdige)
        ta(dag, TNattgrunn::Uferdig);
    for (int dag : bilde.Endrede)
        ta(dag, TNattgrunn::Endret);
    // A day without receipts is not missing.
    for (int dag = bilde.FoersteDag; dag <= bilde.SisteDag; ++dag)
        if (bilde.MedBonger.count(dag) && !bilde.Oppgjorte.count(dag)) ta(dag, TNattgrunn::Mangler);
    return plan;
}

std::vector<int> Nattplan(const TNattbilde& bilde) {
    std::vector<int> dager;
    for (const TNattpost& post : NattplanMedGrunner(bilde))
        dager.push_back(post.Dag);
    return dager;
}

int NyttMerke(int foersteDag, int sisteDag, const std::set<int>& oppgjorte,
              const std::set<int>& medBonger) {
    int dag = foersteDag;
    while (dag <= sisteDag && (oppgjorte.count(dag) || !medBonger.count(dag)))
        ++dag;
    return dag;
}

} // namespace sirko
