// The statements the posting job uses on its sources to decide which days to settle:
// the receipts and the cashier and day settlements. Dates are bound as date-times; the
// posting settlements' own statements are the settlement store's.
#pragma once

namespace sirko::jobbsql {

inline constexpr const char* kAntallBonger =
    "SELECT COUNT(*) FROM BONG WHERE DATOTID>=:FRADATO AND DATOTID<:TILDATO";
inline constexpr const char* kFoersteBong = "SELECT MIN(DATOTID) FROM BONG";
// The missing-day scan's receipts: BONGIDs grow in the order receipts arrive.
inline constexpr const char* kHoeyesteBong = "SELECT MAX(BONGID) FROM BONG";
inline constexpr const char* kNyeBonger = "SELECT BONGID, DATOTID FROM BONG WHERE BONGID > :FRA "
                                          "AND BONGID <= :TIL ORDER BY BONGID";
inline constexpr const char* kEndredeDager =
    "select distinct oppgjoerfordato from kassereroppgjoer where endret>=:dato1 union select "
    "distinct oppgjoerfordato from dagsoppgjoer where endret>=:dato2 ";

} // namespace sirko::jobbsql
