// Which days a night's catch-up settles, and in which order, decided from plain data
// before anything is settled: the days of unfinished settlements first (rebuilt in
// place), then the days whose cashier or day settlements changed, then the days with
// receipts but no settlement; each day once. The catch-up reads the picture from the
// store, runs the plan, and moves its mark; both decisions are pure functions here.
#pragma once

#include <optional>
#include <set>
#include <vector>

namespace sirko {

// Days are day numbers (whole days since 1899-12-30).
struct TNattbilde {
    std::vector<int> Uferdige; // live settlements neither approved nor exported, by date
    std::vector<int> Endrede;  // cashier or day settlements changed since yesterday
    // The missing-day scan: its first and last day (the last whose business day is
    // over), the days in it with a live settlement, and those with receipts.
    int FoersteDag = 0;
    int SisteDag = -1;
    std::set<int> Oppgjorte;
    std::set<int> MedBonger;
};

// Why the catch-up takes a day.
enum class TNattgrunn { Uferdig, Endret, Mangler };

struct TNattpost {
    int Dag = 0;
    TNattgrunn Grunn = TNattgrunn::Mangler;
};

std::vector<TNattpost> NattplanMedGrunner(const TNattbilde& bilde);
std::vector<int> Nattplan(const TNattbilde& bilde);

// Where the next night's scan may begin: the day after the longest run of days from
// foersteDag to sisteDag that are settled or have no receipts.
int NyttMerke(int foersteDag, int sisteDag, const std::set<int>& oppgjorte,
              const std::set<int>& medBonger);

} // namespace sirko
