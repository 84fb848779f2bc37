// Figure verification: before a day's posting settlement is approved, the payments
// the point-of-sale receipts show (BONGBETMID, by receipt time within the business
// day) are compared with the payments of the cashier settlements of that date
// (BETMIDOPPGJOER). All amounts are exact Currency; the tolerance GODKJENTTALLAVVIK
// is rounded to four decimals once, when read.
#pragma once

#include "core/Currency.h"
#include "core/DateTime.h"
#include "db/BaseDataAccessLayer.h"
#include "engine/Kassetall.h"
#include "engine/Salgsdoegn.h"

#include <map>
#include <memory>
#include <string>

namespace sirko {

class TZRBParams;

struct TTallAnalyseTall {
    Currency OppgjoerSum;
    Currency BongSum;
};

inline constexpr const char* kSqlBongBetalingsmidler =
    "SELECT SUM(BELOEP) FROM BONGBETMID BM INNER JOIN BONG B ON BM.BONGID = B.BONGID AND  "
    "B.DATOTID >= :fradato AND B.DATOTID < :tildato";
inline constexpr const char* kSqlOppgjoerBetalingsmidler =
    "SELECT SUM(BELOEP) FROM BETMIDOPPGJOER BM, KASSEREROPPGJOER K WHERE BM.ZNR = K.ZNR AND "
    "OPPGJOERFORDATO = :DATO";

// The day's cashier settlements per payment means: expected and counted.
inline constexpr const char* kSqlKassetall =
    "SELECT BM.BETALINGSMIDDELNR, SUM(BM.BELOEP) AS FORVENTET, SUM(BM.BELOEPOPPTALT) AS TALT "
    "FROM BETMIDOPPGJOER BM INNER JOIN KASSEREROPPGJOER K ON BM.ZNR = K.ZNR WHERE "
    "K.OPPGJOERFORDATO = :DATO GROUP BY BM.BETALINGSMIDDELNR ORDER BY BM.BETALINGSMIDDELNR";

class TTallAnalyse {
public:
    // An empty main database name means "Sirko" and "SirkoStoreVaresalg". Reads
    // GODKJENTTALLAVVIK and DOGNFORSKYVNING once.
    TTallAnalyse(const TDataAccessLayerClass& lagKlasse, const std::string& hovedDatabase,
                 const std::string& salgsDatabase, TZRBParams& parametere);
    ~TTallAnalyse();

    // The receipts' payments of the date's business day. Read once per day and object: a
    // day is settled, checked and approved after its business day is over, when its
    // receipts no longer change, and each of those steps asks.
    Currency BongBetalingsmidler(TDateTime dato);
    // The cashier settlements' payments of the settlement date.
    Currency OppgjoerBetalingsmidler(TDateTime dato);
    std::unique_ptr<TTallAnalyseTall> HentTall(TDateTime dato);
    // The cashier settlements' expected and counted amounts per payment means.
    TKassetall Kassetall(TDateTime dato);
    // Whether |settlements - receipts| <= |GodkjentAvvik|; the totals stay in SisteTall.
    bool ErGodkjent(TDateTime dato);

    Currency GodkjentAvvik() const { return godkjentAvvik_; }
    const TSalgsdoegnregel& Doegnregel() const { return doegnregel_; }
    const TTallAnalyseTall* SisteTall() const { return sisteTall_.get(); }

private:
    static Currency Sum(TDataAccessLayer& lag, const char* sql, const std::vector<Variant>& p);

    std::unique_ptr<TDataAccessLayer> hovedLag_;
    std::unique_ptr<TDataAccessLayer> salgsLag_;
    Currency godkjentAvvik_;
    TSalgsdoegnregel doegnregel_;
    std::unique_ptr<TTallAnalyseTall> sisteTall_;
    std::map<TDateTime, Currency> bongSummer_; // by whole day
};

} // namespace sirko
