// The posting settlement object of one day: fetches the day's posting data from the
// delivered definition, and writes the settlement (header, generic fields of the
// registers, sales points and payment totals, lines, penny rounding, approval) as one
// all-or-nothing unit through the store. Reasons for not approving are collected in
// Meldinger and, when asked for, sent to the staff as an event message.
#pragma once

#include "DazirazuzsOppgjoerLager.h"
#include "Posteringsmiljoe.h"

#include "core/ClientDataSet.h"
#include "core/DateTime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sirko {

inline constexpr int kGenFeltUtsalgssted = 3100;
inline constexpr int kGenFeltKasse = 3101;
inline constexpr int kGenFeltBongBetalingsmidler = 3103;
inline constexpr int kGenFeltOppgjoerBetalingsmidler = 3104;

class TDazirazuzsOppgjoer {
public:
    // Borrows the two layers (main and sales database).
    TDazirazuzsOppgjoer(const TPosteringsmiljoe& miljoe, TDataAccessLayer& hovedlag,
                        TDataAccessLayer& salgslag);

    // The day's folded posting data, owned by the caller; an empty report name means
    // the definition DAZIRAZUZSNAVN names.
    std::unique_ptr<TClientDataSet> GenererDazirazuzsoppgjoerData(const std::string& rapportnavn,
                                                                  TDateTime dato);

    // Writes the day of the posting data (the day of its first row's DATO) and returns
    // its ZNR, or -1 when the day had nothing to keep. forventetDag, when given, must be
    // that day. erstatter, when given, is an approved settlement of the day that the new
    // one replaces: it is marked deleted in the same transaction.
    int ForetaDazirazuzsoppgjoer(const TClientDataSet& data, bool tving,
                                 std::optional<TDateTime> forventetDag = std::nullopt,
                                 std::optional<int> erstatter = std::nullopt);

    // Approves one settlement when it balances (and, with VerifiserTall, when the day's
    // receipts agree with its cashier settlements); a refusal adds to Meldinger.
    bool GodkjennDazirazuzsOppgjoer(int znr, bool tving);

    bool VerifiserTall = true;
    bool VisIkkeGodkjent = false;
    const std::vector<std::string>& Meldinger() const { return meldinger_; }
    TDazirazuzsOppgjoerLager& Lager() { return lager_; }

private:
    bool LagreGenFelt(int znr, TDateTime dag);
    void LagreBetalingsmiddeltall(class TBaseOppgjoerGenFelt& genfelt, int znr, TDateTime dag);
    bool TallErGodkjent(TDateTime dag);
    void SendIkkeGodkjentMelding();

    const TPosteringsmiljoe& miljoe_;
    TDazirazuzsOppgjoerLager lager_;
    std::vector<std::string> meldinger_;
};

} // namespace sirko
