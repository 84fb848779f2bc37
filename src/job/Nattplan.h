// Which days a night's catch-up settles, and in which order, decided from plain data
// before anything is settled: the days of unfinished settlements first (rebuilt in
// place), then the days whose cashier or day settlements changed, then the days with
// receipts but no settlement; each day once. The catch-up reads the picture from the
// store, runs the plan, and moves its mark; both decisions are pure functions here.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sirko {

// Days are day numbers (whole days since 1899-12-30); receipts are BONGIDs, which the
// store hands out in the order receipts arrive, so a receipt a till sends late still
// comes after every receipt the scan has already seen.
struct TNattbilde {
    std::vector<int> Uferdige; // live settlements neither approved nor exported, by date
    std::vector<int> Endrede;  // cashier or day settlements changed since yesterday
    // The missing-day scan looks at the receipts that came in after its mark, up to the
    // highest there was when the picture was read: by the business day each belongs to,
    // the lowest of that day's new receipts. The last day whose business day is over,
    // and which of the days with new receipts have a live settlement.
    std::map<int, int64_t> NyeBonger;
    int64_t HoeyesteBong = 0;
    int64_t Merke = 0;       // the receipt the scan started after
    int64_t LesteBonger = 0; // how many receipts it read
    int SisteDag = -1;
    std::set<int> Oppgjorte;
};

// Why the catch-up takes a day.
enum class TNattgrunn { Uferdig, Endret, Mangler };

struct TNattpost {
    int Dag = 0;
    TNattgrunn Grunn = TNattgrunn::Mangler;
};

std::vector<TNattpost> NattplanMedGrunner(const TNattbilde& bilde);
// What the missing-day scan looked at, for the log and the plan.
std::string Skanbeskrivelse(const TNattbilde& bilde);
std::vector<int> Nattplan(const TNattbilde& bilde);

// Where the next night's scan may begin, given the days settled once the plan has run:
// past every new receipt of a settled day, and below the first new receipt of a day that
// is still without a settlement (its business day not over, or its settling failed), so
// that such a day is looked at again.
int64_t NyttMerke(const TNattbilde& bilde, const std::set<int>& oppgjorte);

} // namespace sirko
