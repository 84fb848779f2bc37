/*
 * Turns a night's picture into the ordered list of days to settle and into the next scan mark.
 * NattplanMedGrunner takes unfinished, then changed, then missing days, and keeps the first reason
 * found for each day. Nattplan drops the reasons.
 */
#include "Nattplan.h"

#include <algorithm>

namespace sirko {

std::vector<TNattpost> NattplanMedGrunner(const TNattbilde& bilde) {
    std::vector<TNattpost> plan;
    std::set<int> tatt;
    const auto ta = [&](int dag, TNattgrunn grunn) {
        // A day already taken keeps its earlier reason and place.
        if (tatt.insert(dag).second) plan.push_back({dag, grunn});
    };
    for (int dag : bilde.Uferdige)
        ta(dag, TNattgrunn::Uferdig);
    for (int dag : bilde.Endrede)
        ta(dag, TNattgrunn::Endret);
    // A day without new receipts is not missing; one whose business day is not over
    // waits for a later night.
    for (const auto& [dag, foersteBong] : bilde.NyeBonger)
        if (dag <= bilde.SisteDag && !bilde.Oppgjorte.count(dag)) ta(dag, TNattgrunn::Mangler);
    return plan;
}

std::string Skanbeskrivelse(const TNattbilde& bilde) {
    return std::to_string(bilde.LesteBonger) + " nye bonger etter bong " +
           std::to_string(bilde.Merke) + " (" + std::to_string(bilde.NyeBonger.size()) +
           " salgsdøgn)";
}

std::vector<int> Nattplan(const TNattbilde& bilde) {
    std::vector<int> dager;
    for (const TNattpost& post : NattplanMedGrunner(bilde))
        dager.push_back(post.Dag);
    return dager;
}

int64_t NyttMerke(const TNattbilde& bilde, const std::set<int>& oppgjorte) {
    int64_t merke = bilde.HoeyesteBong;
    for (const auto& [dag, foersteBong] : bilde.NyeBonger)
        if (!oppgjorte.count(dag)) merke = std::min(merke, foersteBong - 1);
    return merke;
}

} // namespace sirko
