/*
 * Tests the conversions behind the numeric fields: key filters for signed, unsigned and digit-only
 * entry, TextToRaw scaling decimal text by ten to the k into a 32-bit raw value, RawToText
 * formatting it back, and the whole-number pair TextToInt and IntToText. A failed conversion
 * throws ConversionError, whose message quotes the text as typed with control characters made
 * visible. A round-trip test ties the two decimal directions together, so a change to either must
 * keep the other able to read its output.
 */
#include "pages/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace limer::pages {
namespace {

// A separator other than '.' and ',' shows that the filters and converters use the separator they
// are given.
constexpr char32_t kArabicSeparator = U'\u066B';  // ARABIC DECIMAL SEPARATOR
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// ---------------------------------------------------------------- filters

enum class Filter { Signed, Unsigned, Digit };

// One keystroke: the filter, the key pressed, the text already in the field, the locale's
// separator, and what the filter returns, where 0 means the key is discarded.
struct FilterCase {
    Filter filter;
    char32_t key;
    std::string text;
    char32_t separator;
    char32_t expected;
};

// Dispatches to the filter under test; the final return 0 is reached only for a Filter value
// outside the three listed.
char32_t Apply(const FilterCase& c)
{
    switch (c.filter) {
    case Filter::Signed:
        return SignedFloatKeyPress(c.key, c.text, c.separator);
    case Filter::Unsigned:
        return UnsignedFloatKeyPress(c.key, c.text, c.separator);
    case Filter::Digit:
        return DigitKeyPress(c.key);
    }
    return 0;
}

TEST(NumericFilters, AcceptReplaceOrDiscard)
{
    // The returned character can differ from the key pressed, as when '.' comes back as ','; every
    // other refusal returns 0.
    const std::vector<FilterCase> cases = {
        // Refused keys first: nothing but digits, backspace, sign and separator.
        {Filter::Signed, U'a', "1", U'.', 0},
        {Filter::Signed, U' ', "1", U'.', 0},
        {Filter::Signed, U'+', "1", U'.', 0},
        {Filter::Signed, U'e', "1", U'.', 0},
        {Filter::Signed, U'E', "1", U'.', 0},
        {Filter::Signed, U'\u0016', "1", U'.', 0},  // Ctrl+V
        {Filter::Signed, U'\u0003', "1", U'.', 0},  // Ctrl+C
        {Filter::Signed, U'\r', "1", U'.', 0},  // Enter
        {Filter::Signed, U'\u001B', "1", U'.', 0},  // Escape
        {Filter::Signed, U'б', "1", U'.', 0},
        {Filter::Unsigned, U'a', "", U',', 0},
        {Filter::Unsigned, U'+', "", U',', 0},
        {Filter::Unsigned, U'e', "", U',', 0},
        {Filter::Unsigned, U'\u0016', "", U',', 0},
        {Filter::Unsigned, U'\r', "", U',', 0},
        {Filter::Digit, U' ', "", U'.', 0},
        {Filter::Digit, U'e', "", U'.', 0},
        {Filter::Digit, U'\u0016', "", U'.', 0},
        {Filter::Digit, U'\r', "", U'.', 0},
        // Minus: only the signed filter, only while the text has none anywhere.
        {Filter::Signed, U'-', "12", U'.', U'-'},
        {Filter::Signed, U'-', "", U'.', U'-'},
        {Filter::Signed, U'-', "-5", U'.', 0},
        {Filter::Signed, U'-', "5-", U'.', 0},
        {Filter::Unsigned, U'-', "12", U'.', 0},
        {Filter::Digit, U'-', "12", U'.', 0},
        // Both separator keys give the locale's separator, once.
        {Filter::Signed, U'.', "12", U',', U','},
        {Filter::Signed, U',', "12", U',', U','},
        {Filter::Signed, U',', "12", U'.', U'.'},
        {Filter::Signed, U'.', "12", U'.', U'.'},
        {Filter::Signed, U'.', "1,5", U',', 0},
        {Filter::Signed, U',', "1,5", U',', 0},
        {Filter::Signed, U',', "1.5", U'.', 0},
        {Filter::Signed, U'.', "1.5", U',', U','},  // '.' is not the separator here
        {Filter::Unsigned, U'.', "12", U',', U','},
        {Filter::Unsigned, U',', "12", U'.', U'.'},
        {Filter::Unsigned, U'.', "0.5", U'.', 0},
        {Filter::Signed, U'.', "12", kArabicSeparator, kArabicSeparator},
        {Filter::Signed, U',', "1\u066B5", kArabicSeparator, 0},
        {Filter::Digit, U'.', "12", U'.', 0},
        {Filter::Digit, U',', "12", U',', 0},
        // Digits and backspace always pass.
        {Filter::Signed, U'0', "-1,5", U',', U'0'},
        {Filter::Signed, U'9', "", U'.', U'9'},
        {Filter::Signed, U'\b', "-1.5", U'.', U'\b'},
        {Filter::Unsigned, U'7', "1.5", U'.', U'7'},
        {Filter::Unsigned, U'\b', "", U'.', U'\b'},
        {Filter::Digit, U'3', "12", U'.', U'3'},
        {Filter::Digit, U'\b', "12", U'.', U'\b'},
    };
    for (const auto& c : cases) {
        // The key is printed in hex, since many keys here are control characters.
        EXPECT_EQ(Apply(c), c.expected) << "filter " << static_cast<int>(c.filter) << " key U+" << std::hex
                                        << static_cast<std::uint32_t>(c.key) << " text '" << c.text << "'";
    }
}

// ---------------------------------------------------------------- TextToRaw

struct RawCase {
    // value is compared only when inRange is true.
    std::string text;
    int k;
    char32_t separator;
    bool inRange;
    std::int64_t value;
};

TEST(NumericTextToRaw, ScalesAndRoundsHalfToEven)
{
    // clang-format off
    const std::vector<RawCase> cases = {
        {"2.25", 1, U'.', true, 22},
        {"2,75", 1, U',', true, 28},
        {"-2.25", 1, U'.', true, -22},
        {"-2.75", 1, U'.', true, -28},
        {"0.125", 2, U'.', true, 12},
        {"0,375", 2, U',', true, 38},
        {"19.99999", 5, U'.', true, 1999999},
        {"20", 5, U'.', true, 2000000},
        {"0.05", 5, U'.', true, 5000},
        {"-0.0003", 4, U'.', true, -3},
        {"0.00004", 4, U'.', true, 0},
        {"-0.00004", 4, U'.', true, 0},
        {"2\u066B25", 1, kArabicSeparator, true, 22},
        // Extended precision, not exact decimal and not double: 0.295 is held
        // just below its decimal value, 0.575 and 1.065 just above.
        {"0.295", 2, U'.', true, 29},
        {"0.575", 2, U'.', true, 58},
        {"1.065", 2, U'.', true, 107},
        // Forms the framework's conversion accepts.
        {"+3", 1, U'.', true, 30},
        {"5.", 1, U'.', true, 50},
        {".5", 1, U'.', true, 5},
        {"-,5", 1, U',', true, -5},
        {"  12.5  ", 1, U'.', true, 125},
        {"007", 1, U'.', true, 70},
        {"5E-5", 5, U'.', true, 5},
        {"-7e-5", 5, U'.', true, -7},
        {"1,5E-5", 5, U',', true, 2},
        {"2.5E-5", 5, U'.', true, 2},
        {"1e+2", 1, U'.', true, 1000},
        {"0E999999999999", 5, U'.', true, 0},
        {"1E-400", 1, U'.', true, 0},
        // The 32-bit edges.
        {"21474.83647", 5, U'.', true, kMax},
        {"-21474.83648", 5, U'.', true, kMin},
        {"21474.83648", 5, U'.', false, 0},
        {"-21474.83649", 5, U'.', false, 0},
        {"214748364.75", 1, U'.', false, 0},  // rounds up past the top
        {"42949.67296", 5, U'.', false, 0},
        {"-42949.67296", 5, U'.', false, 0},
        {"1E400", 1, U'.', false, 0},
        {"1E99999999999999999999", 1, U'.', false, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        // k is the number of decimal places: the value times ten to the k, rounded with ties to
        // even, so "2.25" at k=1 is 22.5 and gives 22, "2,75" gives 28, and "0.125" at k=2 is 12.5
        // and gives 12.
        const RawValue r = TextToRaw(c.text, c.k, c.separator);
        // Rounding can push a value out: "214748364.75" at k=1 is 2147483647.5, whose tie goes to
        // the even 2147483648, one above the 32-bit maximum.
        EXPECT_EQ(r.inRange, c.inRange) << "'" << c.text << "' k=" << c.k;
        if (c.inRange) {
            // Exponents apply before scaling: "1,5E-5" at k=5 is 1.5 and rounds to 2, and "2.5E-5"
            // is 2.5 and also rounds to 2.
            EXPECT_EQ(r.value, c.value) << "'" << c.text << "' k=" << c.k;
        }
    }
}

TEST(NumericTextToRaw, OutOfRangeFailsEveryRangeCheck)
{
    // 42949.67296 at k=5 is 4294967296, that is 2 to the 32, far above the 32-bit maximum.
    const RawValue r = TextToRaw("42949.67296", 5, U'.');
    // An out-of-range result fails within even for the widest bounds, so a range check cannot let
    // it through.
    EXPECT_FALSE(r.within(kMin, kMax));
    EXPECT_TRUE(TextToRaw("-21474.83648", 5, U'.').within(kMin, kMax));
}

TEST(NumericTextToRaw, RejectsWhatIsNoNumber)
{
    // clang-format off
    const std::vector<std::pair<std::string, char32_t>> cases = {
        {"", U'.'},     {" ", U'.'},     {"-", U'.'},     {"+", U'.'},    {".", U'.'},
        {",", U','},    {"-.", U'.'},    {"1-2", U'.'},   {"12-", U'.'},  {"--1", U'.'},
        {"+-1", U'.'},  {"1,5", U'.'},   {"1.5", U','},   {"1.2.3", U'.'}, {"1 2", U'.'},
        {"1e", U'.'},    {"1e+", U'.'},   {"e5", U'.'},   {"E-5", U'.'},
        {"0x10", U'.'}, {"$10", U'.'},   {"inf", U'.'},   {"nan", U'.'},  {"1.5", kArabicSeparator},
        {"1 000", U'.'}, {"١٢", U'.'},
    };
    // clang-format on
    // The message quotes the text as typed, an empty one as ''; control
    // characters are shown as pictures (NumericConversionMessage).
    for (const auto& [text, separator] : cases) {
        // Each text must throw; returning normally is a failure. Among them are a separator other
        // than the given one ("1,5" with '.'), blanks inside the number, hex, inf, nan and
        // non-ASCII digits, while surrounding blanks were accepted above.
        try {
            TextToRaw(text, 1, separator);
            ADD_FAILURE() << "'" << text << "' converted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid floating point value");
        }
    }
}

// ---------------------------------------------------------------- RawToText

struct TextCase {
    std::int32_t raw;
    int k;
    char32_t separator;
    std::string expected;
};

TEST(NumericRawToText, GeneralFormat)
{
    // clang-format off
    const std::vector<TextCase> cases = {
        {0, 1, U'.', "0"},
        {0, 5, U',', "0"},
        {600, 1, U'.', "60"},
        {-300, 1, U'.', "-30"},
        {235, 1, U',', "23,5"},
        {235, 1, U'.', "23.5"},
        {5, 3, U'.', "0.005"},
        {995, 3, U',', "0,995"},
        {-3, 4, U'.', "-0.0003"},
        {100000, 5, U'.', "1"},
        {-150, 2, U'.', "-1.5"},
        {10, 5, U'.', "0.0001"},
        {15, 5, U',', "0,00015"},
        {-15, 5, U'.', "-0.00015"},
        {99, 5, U'.', "0.00099"},
        {5, 5, U'.', "5E-5"},
        {-7, 5, U',', "-7E-5"},
        {1, 5, U'.', "1E-5"},
        {9, 5, U'.', "9E-5"},
        {15, 6, U',', "1,5E-5"},
        {-15, 6, U'.', "-1.5E-5"},
        {1, 3, kArabicSeparator, "0\u066B001"},
        {123456789, 4, U'.', "12345.6789"},
        {kMax, 5, U'.', "21474.83647"},
        {kMin, 5, U'.', "-21474.83648"},
        {kMax, 1, U'.', "214748364.7"},
        {kMin, 1, U'.', "-214748364.8"},
        {kMax, 0, U'.', "2147483647"},
        {1999999, 5, U'.', "19.99999"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(RawToText(c.raw, c.k, c.separator), c.expected) << "raw " << c.raw << " k=" << c.k;
}

// Whatever a page shows, writing it back unchanged stores the same raw value.
TEST(NumericRawToText, RoundTripsThroughTextToRaw)
{
    // Both ends of the 32-bit range and their neighbours, then every value from -3000 to 3000.
    std::vector<std::int32_t> raws = {kMin, kMin + 1, kMax - 1, kMax};
    for (std::int32_t r = -3000; r <= 3000; ++r)
        raws.push_back(r);
    // A 64-bit loop variable, so adding the step of 1'000'003 near the maximum cannot overflow;
    // the sweep adds about 4300 values across the whole range.
    for (std::int64_t r = kMin; r <= kMax; r += 1'000'003)
        raws.push_back(static_cast<std::int32_t>(r));

    for (char32_t separator : {U'.', U','}) {
        // Each separator with k from 1 to 5.
        for (int k = 1; k <= 5; ++k) {
            int failures = 0;
            for (std::int32_t raw : raws) {
                const std::string text = RawToText(raw, k, separator);
                const RawValue back = TextToRaw(text, k, separator);
                if (!back.inRange || back.value != raw) {
                    ADD_FAILURE() << "raw " << raw << " k=" << k << " -> '" << text << "' -> "
                                  << (back.inRange ? std::to_string(back.value) : "out of range");
                    // After 11 failures in one combination the return ends the whole test, keeping
                    // the report short.
                    if (++failures > 10)
                        return;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- integers

TEST(NumericTextToInt, DecimalWithinThirtyTwoBits)
{
    // clang-format off
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"0", 0},          {"123", 123},           {"-45", -45},
        {"+7", 7},         {"007", 7},
        {"2147483647", kMax}, {"-2147483648", kMin},
    };
    // clang-format on
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TextToInt(text), expected) << "'" << text << "'";
}

TEST(NumericTextToInt, RejectsEverythingElse)
{
    // Unlike TextToRaw, blanks anywhere are refused, as are separators, exponents, prefixes,
    // values past the 32-bit range and the non-ASCII digit "١".
    const std::vector<std::string> cases = {
        "",     " ",   "-",   "+",          "12 ",         " 5",
        "  12", "- 5",  // blanks are no part of a whole number
        "1.0",  "1,0", "1e3", "$10",        "0x10",        "x10",
        "1-2",  "--1", "+-1", "2147483648", "-2147483649", "99999999999999999999",
        "١",
    };
    for (const auto& text : cases) {
        try {
            TextToInt(text);
            ADD_FAILURE() << "'" << text << "' converted";
        } catch (const ConversionError& e) {
            // The integer message differs from the decimal one only in naming the kind of value.
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

// A control character in the text is refused, and the message shows it as
// its visible picture: a NUL must not cut the message short.
TEST(NumericConversionMessage, ShowsControlCharactersVisibly)
{
    const struct {
        std::string text;
        // Expected rendering: each C0 control becomes the control picture at U+2400 plus its code,
        // so tab 0x09 is U+2409 and ESC 0x1B is U+241B, while DEL becomes U+2421.
        const char* shown;
        // clang-format off
    } cases[] = {
        {std::string("5\0", 2), "5\u2400"},
        {"\t1", "\u24091"},
        {std::string("1\x7f", 2), "1\u2421"},
        {"\x1b[2J", "\u241b[2J"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        try {
            // Both converters get the same text, so they must show it the same way and differ only
            // in the kind of value named.
            TextToInt(c.text);
            ADD_FAILURE() << "converted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + c.shown + "' is not a valid integer value");
        }
        try {
            TextToRaw(c.text, 1, U'.');
            ADD_FAILURE() << "converted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + c.shown + "' is not a valid floating point value");
        }
    }
}

TEST(NumericIntToText, PlainDecimal)
{
    // Plain decimal with a leading minus only, including both 32-bit extremes.
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(8888), "8888");
    EXPECT_EQ(IntToText(-5), "-5");
    EXPECT_EQ(IntToText(kMin), "-2147483648");
    EXPECT_EQ(IntToText(kMax), "2147483647");
}

}  // namespace
}  // namespace limer::pages
