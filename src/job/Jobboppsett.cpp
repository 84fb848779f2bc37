#include "Jobboppsett.h"

#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"

#include <optional>

namespace sirko {
namespace {

// 09:00 as a fraction of the day: before it the job settles yesterday.
constexpr double kSisteTimeForGaarsdagen = 0.375;

} // namespace

TJobboppsett LesJobboppsett(const std::string& innstillinger, TDateTime naa) {
    TJobboppsett o;
    std::optional<std::string> dato;
    auto flagg = [](const std::string& verdi) { return verdi == "T"; };
    for (const std::string& element : ParseCommaText(innstillinger)) {
        const auto likhet = element.find('=');
        const std::string navn = element.substr(0, likhet);
        const std::string verdi = likhet == std::string::npos ? "" : element.substr(likhet + 1);
        if (SameText(navn, "DATO"))
            dato = verdi;
        else if (SameText(navn, "TVING_EKSPORT"))
            o.TvingEksport = flagg(verdi);
        else if (SameText(navn, "VISIKKEGODKJENT"))
            o.VisIkkeGodkjent = flagg(verdi);
        else if (SameText(navn, "VERIFISERTALL"))
            o.VerifiserTall = flagg(verdi);
        else if (SameText(navn, "SJEKKIKKEGODKJENT"))
            o.SjekkIkkeGodkjent = flagg(verdi);
        else if (SameText(navn, "REVERSER")) {
            // Whether the ledger gets a reversal decides whether a day is booked twice:
            // nothing but T or F is taken for an answer.
            if (verdi != "T" && verdi != "F")
                throw EJobbInnstilling(Format("REVERSER=%s: verdien må være T eller F", {verdi}));
            o.Reverser = verdi == "T";
        } else if (!Trim(navn).empty())
            o.Ukjente.push_back(navn);
    }
    if (dato) {
        // A day, not a moment: a time of day after the date ("1.2.92 2:0") is refused
        // with the date error rather than settling from that hour on.
        o.Dato = StrToDate(*dato);
        if (o.Dato != DateOf(o.Dato) || Trim(*dato).find_first_of(" :") != std::string::npos)
            throw EConvertError(Format("'%s' er ikke en gyldig dato", {*dato}));
        o.DatoGitt = true;
    } else {
        const TDateTime idag = DateOf(naa);
        o.Dato = naa - idag >= kSisteTimeForGaarsdagen ? idag : idag - 1;
    }
    return o;
}

} // namespace sirko
