// The database password as the store's programs keep it: the PASSWORD line of a
// database's ini file in the program folder, stored scrambled (each byte plus the
// byte of an 8-character key at the same position, modulo 256) except for the one
// well-known value "plovbrunq", which is stored as it is. The key is a setting
// (environment variable ZURIDIRAD_PASSWORD_KEY) so that a site can change it without
// a new build; its built-in value is only the default. Passwords longer than the key
// cycle the key, so every character is scrambled. Ini files are looked up in the
// program folder without regard to the case of their names, since the store's
// programs spell them both "Sirko.ini" and "sirko.ini".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sirko {

// The environment variable that overrides the scramble key.
inline constexpr const char* kPasswordKeyVariable = "ZURIDIRAD_PASSWORD_KEY";

// The key in force: the setting when it is set and not empty, otherwise the built-in one.
std::string PasswordScrambleKey();

std::string DescramblePassword(std::string_view stored);
// The step that produced a stored password; setup tools write ini files with it.
std::string ScramblePassword(std::string_view plain);

// The password of the ini file `fileName` in the program folder; "" when the file
// is missing or has no PASSWORD line.
std::string ReadDatabasePassword(const std::string& fileName);
std::string SirkoIniPassword();

// The full path of fileName in folder, matching the name without regard to case when
// no file has it exactly; nullopt when no such file exists.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& fileName);
// The value of the first "name=value" line whose name matches key without regard to
// case (section headers and other lines are skipped), without the blanks around it;
// "" when there is none or the file cannot be read.
std::string ReadIniValue(const std::string& path, std::string_view key);

} // namespace sirko
