// Dataset helpers of the posting settlement: the deep copy that lets posting data
// outlive the figures engine, and the folding that turns the engine's prospective
// posting lines into lines worth storing (duplicates folded into their partners,
// lines without an account or without source rows dropped).
#pragma once

#include "core/ClientDataSet.h"

#include <memory>
#include <string_view>

namespace sirko {

// FRITEKST1 of a line the definition marks as a duplicate of another line.
inline constexpr std::string_view kDuplikatMerke = "KODE:DUPLIKAT";

class TDatasetFunksjoner {
public:
    // An independent, open copy with the same fields and rows; raises Exception
    // "Client not Assigned" for a missing dataset.
    static std::unique_ptr<TClientDataSet> KopierDataset(const TClientDataSet* kilde);

    // Folds every "KODE:DUPLIKAT" line into its partner, the first line with the same
    // sales point, department, accounts, VAT rate, FRITEKST2 and FRITEKST3 whose
    // FRITEKST1 holds no "KODE:": a partner with exactly the opposite amounts
    // disappears with the duplicate, any other partner takes the duplicate's amounts.
    // Then drops duplicates without a partner, lines with neither a debit nor a credit
    // account, and lines whose ANTALLRADER is 0. Works over the stored rows in their
    // order in time linear in the rows; the dataset is left positioned on its first row.
    static void SlaaSammenDuplikater(TClientDataSet& data);
};

} // namespace sirko
