// The guards' decisions: posting data check, penny rounding per sales point, approval.
#include "DataKontroll.h"

#include "core/FormatSettings.h"
#include "services/Loggdm.h"

namespace sirko {

std::string BeloepSomLoggtekst(Currency beloep) {
    const char skilletegn = FormatSettings().DecimalSeparator;
    std::string tekst = beloep.ToString(4, skilletegn);
    while (tekst.back() == '0')
        tekst.pop_back();
    if (tekst.back() == skilletegn) tekst.pop_back();
    return tekst;
}

bool SjekkData(const TClientDataSet& data, TLogg& logg) {
    if (data.IsEmpty()) {
        logg.LogWarning(kModulKontering, "Zuridirad.exe: SjekkData, ingen data");
        return false;
    }
    if (data.RecordCount() > 1) return true;
    // The one row of a day without data has no keys, no accounts and no amounts; a row
    // must carry an amount to be worth a settlement.
    const bool harBeloep = data.FieldByName("DEBETBELOEP").AsCurrency() != Currency() ||
                           data.FieldByName("KREDITBELOEP").AsCurrency() != Currency();
    if (!harBeloep) {
        logg.LogWarning(kModulKontering, "Zuridirad.exe: Sjekkdata, bare én rad uten data");
        return false;
    }
    return true;
}

TOreavrunding VurderOreavrunding(Currency debet, Currency kredit,
                                 std::optional<Currency> avrundingslinje, Currency toleranse) {
    TOreavrunding r;
    r.Differanse = TrunkerTilOre(debet) - TrunkerTilOre(kredit);
    if (r.Differanse == Currency()) return r;
    if (r.Differanse.Abs() > toleranse) {
        r.Art = TAvrundingArt::ForStorDifferanse;
        return r;
    }
    if (!avrundingslinje) {
        r.Art = TAvrundingArt::OpprettLinje;
        r.NyttBeloep = r.Differanse;
        return r;
    }
    r.Art = TAvrundingArt::OppdaterLinje;
    r.NyttBeloep = *avrundingslinje + r.Differanse;
    // A line that would come out as a fraction of an øre is cleared, so that what the
    // sales point shows in whole øre balances.
    if (TrunkerTilOre(TrunkerTilOre(*avrundingslinje) + r.Differanse) == Currency())
        r.NyttBeloep = Currency();
    return r;
}

TGodkjenningsutfall VurderGodkjenning(const std::optional<TOppgjoerSummer>& summer, bool tving,
                                      bool verifiserTall,
                                      const std::function<bool()>& tallErGodkjent) {
    if (!summer) return TGodkjenningsutfall::FinnesIkke;
    if (tving) return TGodkjenningsutfall::Godkjent;
    if (TrunkerTilOre(summer->Debet) != TrunkerTilOre(summer->Kredit))
        return TGodkjenningsutfall::IkkeBalanse;
    if (verifiserTall && !tallErGodkjent()) return TGodkjenningsutfall::TallAvviker;
    return TGodkjenningsutfall::Godkjent;
}

} // namespace sirko
