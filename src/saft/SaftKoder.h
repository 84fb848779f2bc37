// The mapping of the store's own codes onto the standard's code lists: VAT rates onto
// the standard VAT codes, payment means onto the payment types (list 12), and the fixed
// basics this file uses from the transaction (11) and event (13) lists.
#pragma once

#include <optional>
#include <string>

namespace sirko::saft {

// The standard VAT code of an output VAT rate in percent: 25 -> "3", 15 -> "31",
// 12 -> "33", 0 -> "5" (zero-rated sales: the store's 0 % goods are newspapers and
// deposit, sold under the zero rate, not outside the VAT act). None for a rate the
// standard has no output code for.
std::optional<std::string> StandardMvaKode(double prosent);

// The predefined payment type (list 12) of a payment means: cash for the means the
// cashiers count in the drawer, otherwise read from its name (bank card, credit card,
// gift card, mobile payment, deposit voucher), "12999" (other) when the name says
// nothing known.
std::string Betalingstype(const std::string& navn, bool kontant);

// The basics of lists 11 and 13 the file refers to.
inline constexpr const char* kZRapportBasic = "ZREP";       // 13009
inline constexpr const char* kKontantsalgBasic = "CASHSAL"; // 11001
inline constexpr const char* kReturBasic = "RETURNSAL";     // 11006
// The article group of a line whose article the store does not know.
inline constexpr const char* kUkjentVaregruppe = "0";

} // namespace sirko::saft
