// Reading the database password from an ini file in the program folder and the
// scramble step the store's programs store it with.
#include "GDBPassOrd.h"

#include "core/SirkoApplication.h"
#include "core/Text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sirko {

namespace {

// The built-in default of the scramble key; a site sets its own through the setting.
constexpr const char* kDefaultPasswordKey = "k7Rq!vZ3";

// Direction +1 adds and -1 subtracts the key byte at the same position, cycling the key. The
// unsigned char cast wraps modulo 256, so byte 200 with key byte 100 scrambles to 44 and
// descrambles back to 200. The key is read again on every call.
std::string Shift(std::string_view text, int direction) {
    const std::string key = PasswordScrambleKey();
    std::string out(text.size(), '\0');
    for (size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        const auto kc = static_cast<unsigned char>(key[k % key.size()]);
        out[k] = static_cast<char>(static_cast<unsigned char>(c + direction * kc));
    }
    return out;
}

} // namespace

std::string PasswordScrambleKey() {
    const char* setting = std::getenv(kPasswordKeyVariable);
    // An empty setting counts as unset.
    return setting && *setting ? std::string(setting) : std::string(kDefaultPasswordKey);
}

std::string DescramblePassword(std::string_view stored) {
    return Shift(stored, -1);
}

std::string ScramblePassword(std::string_view plain) {
    return Shift(plain, +1);
}

// The exact name is tried first, then the first case-insensitive match in directory order.
// Filesystem errors end the search with nullopt instead of throwing.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exact = fs::path(folder) / fileName;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (SameText(it->path().filename().string(), fileName) && it->is_regular_file(ec))
            return it->path().string();
    return std::nullopt;
}

std::string ReadIniValue(const std::string& path, std::string_view key) {
    // Binary mode, so a "\r" before the line end is removed by hand below.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // A UTF-8 byte order mark is removed, from the first line only.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The first matching line wins, whatever section it is under.
        if (SameText(Trim(std::string_view(line).substr(0, eq)), key))
            return Trim(std::string_view(line).substr(eq + 1));
    }
    return "";
}

std::string ReadDatabasePassword(const std::string& fileName) {
    const auto path = FindFileNoCase(SirkoApplication().ExePath, fileName);
    if (!path) return "";
    const std::string stored = ReadIniValue(*path, "PASSWORD");
    // The one value the store keeps unscrambled is returned unchanged.
    if (stored == "plovbrunq") return stored;
    return DescramblePassword(stored);
}

std::string SirkoIniPassword() {
    return ReadDatabasePassword("SIRKO.INI");
}

} // namespace sirko
