// What the cash-register tests share: the standard's schema (copied unchanged into
// data/) and xmllint run on a file against it, with no shell between (the file names
// hold blanks), and the file read back for XPath questions.
#pragma once

#include "../support/KjoerProgram.h"

#include <pugixml.hpp>

#include <string>

namespace sirko::testing {

inline std::string SaftSkjema() {
    return std::string(SIRKO_SOURCE_DIR) +
           "/tests/saft/data/Norwegian_SAF-T_Cash_Register_Schema_v_1.00.xsd";
}

struct TValidering {
    int ExitCode = -1;
    std::string Feil; // xmllint's own messages
};

// xmllint --noout --schema <the standard's schema> fil
inline TValidering ValiderMotSkjema(const std::string& fil) {
    const TProgramKjoering r = KjoerVerktoey("xmllint", {"--noout", "--schema", SaftSkjema(), fil});
    return {r.ExitCode, r.Feil};
}

// The text of the first node the XPath finds ("" when none).
inline std::string Tekst(const pugi::xml_node& node, const std::string& xpath) {
    return node.select_node(xpath.c_str()).node().text().as_string();
}

} // namespace sirko::testing
