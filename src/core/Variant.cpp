// Conversions between the kinds a Variant can hold, in the forms the database and the
// parameter lists use (text numbers with either decimal mark, ISO date-times).
#include "Variant.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Text.h"

#include <cmath>
#include <cstdio>

namespace sirko {
namespace {

// Raises EConvertError naming the held kind and the target kind by their VarTypeName texts;
// [[noreturn]] lets the visitor lambdas below end in this call without a return statement.
[[noreturn]] void CannotConvert(const Variant& v, const char* to) {
    throw EConvertError(Format("Kan ikke konvertere en verdi av typen (%s) til typen (%s)",
                               {VarTypeName(v.Type()), to}));
}

// Merges the lambdas into one visitor, and std::visit picks the call operator that matches the
// held alternative; the deduction guide lets Overload{...} be written without template arguments.
template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

} // namespace

// Names the kinds as the conversion messages show them: Integer reads "Int64", Text "String" and
// DateTime "Date", matching the targets passed to CannotConvert; a value outside the enumerators
// gives "Unknown".
std::string VarTypeName(TVarType type) {
    switch (type) {
    case TVarType::Null:
        return "Null";
    case TVarType::Integer:
        return "Int64";
    case TVarType::Float:
        return "Double";
    case TVarType::Currency:
        return "Currency";
    case TVarType::Boolean:
        return "Boolean";
    case TVarType::Text:
        return "String";
    case TVarType::DateTime:
        return "Date";
    case TVarType::Bytes:
        return "Bytes";
    }
    return "Unknown";
}

// A double rounds to nearest with halves away from zero (2.5 -> 3, -2.5 -> -3); a date-time keeps
// only its whole-day part, truncated toward zero.
int64_t Variant::AsInteger() const {
    // A currency is first rounded by RoundToOere, then the integer division by kScale drops what
    // fraction is left toward zero, so the whole units are truncated, not rounded.
    return std::visit(
        Overload{[](std::monostate) -> int64_t { return 0; }, [](int64_t v) { return v; },
                 [](double v) { return static_cast<int64_t>(std::llround(v)); },
                 [](sirko::Currency v) { return v.RoundToOere().Raw() / sirko::Currency::kScale; },
                 [](bool v) -> int64_t { return v ? 1 : 0; },
                 [this](const std::string& v) -> int64_t {
                     // Text that TryStrToInt cannot read raises EConvertError instead of giving 0;
                     // bytes are refused the same way.
                     if (auto i = TryStrToInt(v)) return *i;
                     CannotConvert(*this, "Int64");
                 },
                 [](TDateTimeValue v) { return static_cast<int64_t>(std::trunc(v.Value)); },
                 [this](const TBytes&) -> int64_t { CannotConvert(*this, "Int64"); }},
        v_);
}

double Variant::AsFloat() const {
    return std::visit(Overload{[](std::monostate) { return 0.0; },
                               [](int64_t v) { return static_cast<double>(v); },
                               [](double v) { return v; },
                               [](sirko::Currency v) { return v.ToDouble(); },
                               [](bool v) { return v ? 1.0 : 0.0; },
                               [this](const std::string& v) -> double {
                                   // Every kind except text and bytes converts without failing;
                                   // text that TryStrToFloat rejects raises EConvertError rather
                                   // than falling back to 0.
                                   if (auto f = TryStrToFloat(v)) return *f;
                                   CannotConvert(*this, "Double");
                               },
                               [](TDateTimeValue v) { return v.Value; },
                               [this](const TBytes&) -> double { CannotConvert(*this, "Double"); }},
                      v_);
}

// Integers and booleans go through FromInt, doubles and date-time serial numbers through
// FromDouble, so a date-time becomes an amount equal to its serial number.
sirko::Currency Variant::AsCurrency() const {
    using sirko::Currency;
    return std::visit(
        Overload{[](std::monostate) { return Currency(); },
                 [](int64_t v) { return Currency::FromInt(v); },
                 [](double v) { return Currency::FromDouble(v); }, [](Currency v) { return v; },
                 [](bool v) { return Currency::FromInt(v ? 1 : 0); },
                 [this](const std::string& v) -> Currency {
                     if (auto c = Currency::TryParse(v)) return *c;
                     CannotConvert(*this, "Currency");
                 },
                 [](TDateTimeValue v) { return Currency::FromDouble(v.Value); },
                 [this](const TBytes&) -> Currency { CannotConvert(*this, "Currency"); }},
        v_);
}

// Fails only for bytes; a currency is true when its raw scaled value is nonzero.
bool Variant::AsBoolean() const {
    return std::visit(Overload{[](std::monostate) { return false; },
                               [](int64_t v) { return v != 0; }, [](double v) { return v != 0; },
                               [](sirko::Currency v) { return v.Raw() != 0; },
                               [](bool v) { return v; },
                               [](const std::string& v) {
                                   // Trimmed and compared in upper case, so " true " and "t" give
                                   // true while "yes", "0" or "" give false without an error.
                                   const std::string u = UpperCase(Trim(v));
                                   return u == "T" || u == "TRUE" || u == "1";
                               },
                               [](TDateTimeValue v) { return v.Value != 0; },
                               [this](const TBytes&) -> bool { CannotConvert(*this, "Boolean"); }},
                      v_);
}

// Numbers are taken directly as date-time serial numbers, but a boolean is refused here although
// the other numeric conversions accept it.
TDateTime Variant::AsDateTime() const {
    return std::visit(Overload{[](std::monostate) { return 0.0; },
                               [](int64_t v) { return static_cast<double>(v); },
                               [](double v) { return v; },
                               [](sirko::Currency v) { return v.ToDouble(); },
                               [this](bool) -> double { CannotConvert(*this, "Date"); },
                               [this](const std::string& v) -> double {
                                   // ISO text is tried first, then TryStrToDateTime; EConvertError
                                   // comes only when both yield nothing.
                                   if (auto d = TryIsoToDateTime(v)) return *d;
                                   if (auto d = TryStrToDateTime(v)) return *d;
                                   CannotConvert(*this, "Date");
                               },
                               [](TDateTimeValue v) { return v.Value; },
                               [this](const TBytes&) -> double { CannotConvert(*this, "Date"); }},
                      v_);
}

// Doubles use the invariant format settings, so the text does not depend on the process locale;
// bytes come back as their raw byte string.
std::string Variant::AsString() const {
    return std::visit(Overload{[](std::monostate) { return std::string(); },
                               [](int64_t v) { return std::to_string(v); },
                               [](double v) { return FloatToStr(v, TFormatSettings::Invariant()); },
                               [](sirko::Currency v) {
                                   std::string s = v.ToString(4);
                                   // trim trailing zeros of the fraction: 12.5000 -> 12.5
                                   while (s.back() == '0')
                                       s.pop_back();
                                   // Drops the decimal mark once the whole fraction is gone, so
                                   // 7.0000 becomes 7.
                                   if (s.back() == '.') s.pop_back();
                                   return s;
                               },
                               [](bool v) { return std::string(v ? "True" : "False"); },
                               [](const std::string& v) { return v; },
                               [](TDateTimeValue v) { return DateTimeToIso(v.Value); },
                               [](const TBytes& v) { return v.Data; }},
                      v_);
}

// Returns a reference into the held value, valid only while this Variant is alive and unchanged;
// every kind other than text and bytes raises EConvertError.
const std::string& Variant::AsBytes() const {
    if (const auto* s = std::get_if<std::string>(&v_)) return *s;
    if (const auto* b = std::get_if<TBytes>(&v_)) return b->Data;
    CannotConvert(*this, "Bytes");
}

} // namespace sirko
