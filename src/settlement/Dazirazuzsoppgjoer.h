// The posting settlement object of one day: fetches the day's posting data from the
// delivered definition, and writes the settlement (header, generic fields of the
// registers, sales points and payment totals, lines, penny rounding, approval) as one
// all-or-nothing unit through the store. Reasons for not approving are collected in
// Meldinger and, when asked for, sent to the staff as an event message. An approved
// settlement is exported as its posting file and stamped.
#pragma once

#include "DazirazuzsOppgjoerLager.h"
#include "engine/Miljoe.h"

#include "core/ClientDataSet.h"
#include "core/DateTime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sirko {

class TTallAnalyse;

class TDazirazuzsOppgjoer {
public:
    // Borrows the two layers (main and sales database). Reads DAZIRAZUZSNAVN, which
    // decides the layout of the posting files.
    TDazirazuzsOppgjoer(const TMiljoe& miljoe, TDataAccessLayer& hovedlag,
                        TDataAccessLayer& salgslag);
    ~TDazirazuzsOppgjoer();
    TDazirazuzsOppgjoer(const TDazirazuzsOppgjoer&) = delete;
    TDazirazuzsOppgjoer& operator=(const TDazirazuzsOppgjoer&) = delete;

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

    // Writes the posting file of the settlement into mappe (when not empty it becomes
    // Katalog) and then stamps the settlement exported (XMLGENERERT). With
    // DAZIRAZUZTESTMODUS it does nothing. A settlement that does not exist (under version
    // 3: or is deleted) raises, and nothing is written or stamped; so does any other
    // failure, leaving an older file of the same name as it was.
    void EksporterOppgjoer(int znr, const std::string& mappe);
    // The file alone, not stamped: the export writes the PDF posting report between the
    // two, so that a settlement marked exported always has both.
    void SkrivPosteringsfil(int znr, const std::string& mappe,
                            TFolderSync mappesynk = TFolderSync::Now);
    // The reversal of erstattet, which erstatter replaced, into mappe (as SkrivPosteringsfil
    // writes a posting file); answers its full name.
    std::string SkrivReverseringsfil(int erstattet, int erstatter, const std::string& mappe,
                                     TFolderSync mappesynk = TFolderSync::Now);
    // The full name of the posting file last written; empty before the first.
    const std::string& SisteFil() const { return sisteFil_; }
    const std::string& Dazirazuzsnavn() const { return dazirazuzsnavn_; }

    bool VerifiserTall = true;
    bool VisIkkeGodkjent = false;
    // A replacement marks the settlement it replaces to be reversed in the ledger.
    bool Reverser = false;
    // The folder of the posting files: the program folder + "Dazirazuzsoppgjoer/".
    std::string Katalog;
    const std::vector<std::string>& Meldinger() const { return meldinger_; }
    TDazirazuzsOppgjoerLager& Lager() { return lager_; }
    // The figure check of the object's days: made once, on first use (it reads its
    // parameters and opens its layers when made).
    TTallAnalyse& Analyse();

private:
    bool LagreGenFelt(int znr, TDateTime dag);
    void LagreBetalingsmiddeltall(class TBaseOppgjoerGenFelt& genfelt, int znr, TDateTime dag);
    bool TallErGodkjent(TDateTime dag);
    void SendIkkeGodkjentMelding();

    const TMiljoe& miljoe_;
    TDazirazuzsOppgjoerLager lager_;
    std::vector<std::string> meldinger_;
    std::string dazirazuzsnavn_;
    std::string sisteFil_;
    std::unique_ptr<TTallAnalyse> analyse_;
};

} // namespace sirko
