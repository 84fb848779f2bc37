// The marker takes at most 20 characters after it, as the scripts have always been
// read, so text further out on the marker line (a closing comment) is not read.
#include "Skriptversjon.h"

#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"

#include <climits>

namespace sirko {

namespace {

constexpr size_t kVersjonsLengde = 20;

} // namespace

std::string TSkriptversjon::Tekst() const {
    return std::to_string(Hoved) + "." + std::to_string(Under) + "." + std::to_string(Rettelse);
}

TSkriptversjon LesSkriptversjon(const std::string& tekst) {
    const auto ugyldig = [&] {
        return EConvertError("Ugyldig versjon '" + tekst +
                             "': ventet tre tall skilt med punktum (for eksempel 2.1.0)");
    };
    const std::vector<std::string> deler = SplitString(tekst, '.');
    if (deler.size() != 3) throw ugyldig();
    auto tall = [&](const std::string& del) {
        const std::string t = Trim(del);
        const auto v = TryStrToInt(t);
        // Digits only: strtoll would also take a sign.
        if (!v || t.find_first_not_of("0123456789") != std::string::npos || *v > INT_MAX)
            throw ugyldig();
        return static_cast<int>(*v);
    };
    return {tall(deler[0]), tall(deler[1]), tall(deler[2])};
}

std::optional<std::string> FinnVersjonsmerke(const std::vector<std::string>& linjer) {
    const std::string merke = kVersjonsmerke;
    for (const std::string& linje : linjer) {
        const size_t pos = linje.find(merke);
        if (pos == std::string::npos) continue;
        return Trim(Utf8Left(std::string_view(linje).substr(pos + merke.size()), kVersjonsLengde));
    }
    return std::nullopt;
}

} // namespace sirko
