// Base64 (standard alphabet, "=" padding, no line breaks) for binary values in text
// forms: blob cells in XML datapackets and in cdstool's JSON. Decoding is strict so
// that a garbled value is reported rather than silently shortened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sirko {

std::string Base64Encode(std::string_view bytes);
// nullopt when the text is not well-formed base64 (blanks and line breaks are skipped).
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace sirko
