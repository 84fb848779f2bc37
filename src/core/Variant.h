// The tagged value used for statement parameters, dataset cells read as a whole and
// formula results. A parameter list is std::vector<Variant>; an absent list
// (std::nullopt) means "no parameters".
#pragma once

#include "Currency.h"
#include "DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sirko {

struct TBytes {
    std::string Data; // raw bytes
    bool operator==(const TBytes&) const = default;
};

struct TDateTimeValue {
    TDateTime Value = 0;
    bool operator==(const TDateTimeValue&) const = default;
};

enum class TVarType { Null, Integer, Float, Currency, Boolean, Text, DateTime, Bytes };

class Variant {
public:
    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int v) : v_(int64_t{v}) {}
    Variant(int64_t v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(sirko::Currency v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(TBytes v) : v_(std::move(v)) {}
    static Variant FromDateTime(TDateTime v) {
        Variant r;
        r.v_ = TDateTimeValue{v};
        return r;
    }
    static Variant Null() { return Variant(); }

    TVarType Type() const { return static_cast<TVarType>(v_.index()); }
    bool IsNull() const { return Type() == TVarType::Null; }

    // Conversions as the program expects them: numbers from text use "." or ",",
    // booleans from text are true only for "T"/"TRUE"/"1"; raise EConvertError when a
    // value cannot be converted. A null converts to 0, false or "".
    int64_t AsInteger() const;
    double AsFloat() const;
    sirko::Currency AsCurrency() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    // Text form: numbers with "." decimal mark, date-times as ISO text.
    std::string AsString() const;
    const std::string& AsBytes() const; // for Text and Bytes

    bool operator==(const Variant& o) const = default;

private:
    std::variant<std::monostate, int64_t, double, sirko::Currency, bool, std::string,
                 TDateTimeValue, TBytes>
        v_;
};

using TParams = std::optional<std::vector<Variant>>;

std::string VarTypeName(TVarType type);

} // namespace sirko
