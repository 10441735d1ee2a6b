// Numeric entry: the keystroke filters of the numeric fields and the
// conversions between a field's text and a parameter's raw value.
// Texts are UTF-8; the decimal separator is passed in at each use.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace limer::pages {

// The framework-style conversion error; what() is the message to show,
// e.g. "'1-2' is not a valid floating point value".
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Keystroke filters: return the character to insert (key itself, or the
// decimal separator in place of '.' or ','), or 0 to discard the key.
// text is the field's whole text before the keystroke.
char32_t SignedFloatKeyPress(char32_t key, const std::string& text, char32_t separator);
char32_t UnsignedFloatKeyPress(char32_t key, const std::string& text, char32_t separator);
char32_t DigitKeyPress(char32_t key);

// A converted number before it becomes 32 bits: inRange is false when the
// rounded value lies outside the signed 32-bit range, and every range
// check must then refuse it.
struct RawValue {
    bool inRange = true;
    std::int64_t value = 0;  // valid when inRange

    // True when inRange and lo <= value <= hi.
    bool within(std::int64_t lo, std::int64_t hi) const { return inRange && value >= lo && value <= hi; }
    std::int32_t raw() const { return static_cast<std::int32_t>(value); }
    friend bool operator==(const RawValue&, const RawValue&) = default;
};

// text * 10^k rounded half to even in extended precision; throws
// ConversionError("'<text>' is not a valid floating point value").
RawValue TextToRaw(const std::string& text, int k, char32_t separator);

// raw * 10^-k in the general format: up to 15 significant digits, no
// trailing zeros, exponent form below 0.0001 (5 at k=5 gives "5E-5").
std::string RawToText(std::int32_t raw, int k, char32_t separator);

// Like StrToInt: optional sign and decimal digits within 32 bits; throws
// ConversionError("'<text>' is not a valid integer value").
std::int32_t TextToInt(const std::string& text);
std::string IntToText(std::int32_t value);

}  // namespace limer::pages
