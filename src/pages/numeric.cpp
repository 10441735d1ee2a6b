#include "pages/numeric.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <system_error>

#include "device/utf8.h"

namespace limer::pages {

namespace {

using limer::Utf8;

constexpr char32_t kBackspace = U'\b';

// The text as a message quotes it: a control character stands as its
// visible picture (U+2400 onwards), so that a NUL cannot cut the message
// short and nothing unseen hides in it.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20)
            out += Utf8(0x2400 + c);
        else if (c == 0x7F)
            out += Utf8(0x2421);
        else
            out += ch;
    }
    return out + "'";
}

std::string NotAnInteger(const std::string& text) { return Quoted(text) + " is not a valid integer value"; }

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// '.' and ',' both stand for the locale's separator; a second one is refused.
char32_t SeparatorKey(const std::string& text, char32_t separator)
{
    return text.find(Utf8(separator)) == std::string::npos ? separator : 0;
}

// Powers of ten are exact in long double up to 10^27, far beyond any scale.
long double PowerOfTen(int k)
{
    long double p = 1.0L;
    for (int i = 0; i < k; ++i)
        p *= 10.0L;
    return p;
}

// Nearest integer, exact halves to the even neighbour, whatever the FPU
// rounding mode happens to be. x - floor(x) is exact in binary floating point.
long double RoundHalfEven(long double x)
{
    const long double lower = std::floor(x);
    const long double diff = x - lower;
    if (diff > 0.5L)
        return lower + 1.0L;
    if (diff < 0.5L)
        return lower;
    return std::fmod(lower, 2.0L) == 0.0L ? lower : lower + 1.0L;
}

// A decimal number as the framework's StrToFloat reads it: blanks around it,
// an optional sign, digits with at most one separator (at least one digit),
// an optional exponent letter with optional sign and at least one digit.
struct DecimalText {
    bool negative = false;
    std::string digits;  // integer and fraction digits, no separator
    long long exponent = 0;  // value = 0.digits... scaled: digits * 10^(exponent)
};

bool ParseDecimal(std::string_view s, std::string_view sep, DecimalText& out)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        out.negative = s[i++] == '-';

    long long fractionDigits = 0;
    std::size_t mantissaDigits = 0;
    while (i < n && IsDigit(s[i])) {
        out.digits += s[i++];
        ++mantissaDigits;
    }
    if (!sep.empty() && s.substr(i, sep.size()) == sep) {
        i += sep.size();
        while (i < n && IsDigit(s[i])) {
            out.digits += s[i++];
            ++fractionDigits;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;

    long long exponent = 0;
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            negativeExponent = s[i++] == '-';
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(s[i])) {
            // Saturate: anything this large is out of every range anyway.
            if (exponent < 1'000'000)
                exponent = exponent * 10 + (s[i] - '0');
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }

    while (i < n && s[i] == ' ')
        ++i;
    if (i != n)
        return false;

    out.exponent = exponent - fractionDigits;
    return true;
}

}  // namespace

char32_t SignedFloatKeyPress(char32_t key, const std::string& text, char32_t separator)
{
    if (IsDigit(key) || key == kBackspace)
        return key;
    if (key == U'-')
        return text.find('-') == std::string::npos ? key : 0;
    if (key == U'.' || key == U',')
        return SeparatorKey(text, separator);
    return 0;
}

char32_t UnsignedFloatKeyPress(char32_t key, const std::string& text, char32_t separator)
{
    if (IsDigit(key) || key == kBackspace)
        return key;
    if (key == U'.' || key == U',')
        return SeparatorKey(text, separator);
    return 0;
}

char32_t DigitKeyPress(char32_t key) { return IsDigit(key) || key == kBackspace ? key : 0; }

RawValue TextToRaw(const std::string& text, int k, char32_t separator)
{
    DecimalText number;
    if (!ParseDecimal(text, Utf8(separator), number))
        throw ConversionError(Quoted(text) + " is not a valid floating point value");

    // Drop leading zeros so the decimal magnitude can be judged before the
    // text goes to the parser; it never sees a result out of its range.
    const std::size_t firstNonZero = number.digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return RawValue{true, 0};
    const std::string digits = number.digits.substr(firstNonZero);
    // value = 0.<digits> * 10^magnitude
    const long long magnitude = number.exponent + static_cast<long long>(digits.size());
    // Scaled, the value lies in [10^(magnitude+k-1), 10^(magnitude+k)).
    if (magnitude + k > 12)
        return RawValue{false, 0};
    if (magnitude + k < -2)
        return RawValue{true, 0};  // below half a unit: rounds to zero

    // Whole digits and an exponent, no decimal point, so the process locale
    // cannot change what strtold reads. Not std::from_chars: MinGW's
    // libstdc++ reads a long double through a double, which loses the
    // extended precision the rounding below depends on.
    const std::string normal = digits + "e" + std::to_string(magnitude - static_cast<long long>(digits.size()));
    char* end = nullptr;
    errno = 0;
    const long double value = std::strtold(normal.c_str(), &end);
    if (errno != 0 || end != normal.c_str() + normal.size())
        throw ConversionError(Quoted(text) + " is not a valid floating point value");

    const long double scaled = RoundHalfEven(value * PowerOfTen(k));
    const long double limit = static_cast<long double>(std::numeric_limits<std::int32_t>::max());
    const long double magnitudeLimit = number.negative ? limit + 1.0L : limit;
    if (scaled > magnitudeLimit)
        return RawValue{false, 0};
    const auto whole = static_cast<std::int64_t>(scaled);
    return RawValue{true, number.negative ? -whole : whole};
}

std::string RawToText(std::int32_t raw, int k, char32_t separator)
{
    if (raw == 0)
        return "0";
    const long double scale = 1.0L / PowerOfTen(k);
    const double value = static_cast<double>(static_cast<long double>(raw) * scale);

    // 15 significant digits: d.dddddddddddddde±XX
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific, 14);
    const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (IsDigit(c))
            digits += c;
    int exponent = 0;
    std::string_view expText = sci.substr(ePos + 1);
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    digits.erase(digits.find_last_not_of('0') + 1);

    const std::string sep = Utf8(separator);
    std::string text = value < 0 ? "-" : "";
    if (exponent >= 15 || exponent < -4) {
        text += digits.front();
        if (digits.size() > 1)
            text += sep + digits.substr(1);
        text += 'E';
        if (exponent < 0)
            text += '-';
        text += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            text += digits + std::string(intDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, intDigits) + sep + digits.substr(intDigits);
        }
    } else {
        text += "0" + sep + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return text;
}

std::int32_t TextToInt(const std::string& text)
{
    // An optional sign and decimal digits, nothing else: what is checked is
    // what the operator sees.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        throw ConversionError(NotAnInteger(text));

    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            throw ConversionError(NotAnInteger(text));
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            throw ConversionError(NotAnInteger(text));
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        throw ConversionError(NotAnInteger(text));
    return static_cast<std::int32_t>(value);
}

std::string IntToText(std::int32_t value) { return std::to_string(value); }

}  // namespace limer::pages
