/*
 * Splits the single row table into per-page spans and converts between field texts, typed numbers,
 * raw values and list codes. PageSettings builds every page's span once, on its first call,
 * walking the table in the page order below. Digits rows go through DigitsToRaw; other numbers go
 * through numeric.h by the row's scale.
 */
#include "pages/settings.h"

#include <array>
#include <limits>

namespace limer::pages {

namespace {

constexpr std::array kPages = {Page::Logger,      Page::WiFi,     Page::General,
                               Page::Temperature, Page::Humidity, Page::Pressure};

// Plain decimal digits only, so that what is checked is what is sent.
RawValue DigitsToRaw(const std::string& text)
{
    // No raw value rather than a conversion error, so the row's own check refuses the text with
    // its message.
    if (text.empty())
        return RawValue{false, 0};
    std::int64_t value = 0;
    for (const char c : text) {
        // Signs, spaces and separators all fail, so "-1" and "8 888" have no value; leading zeros
        // pass, "08888" gives 8888.
        if (c < '0' || c > '9')
            return RawValue{false, 0};
        value = value * 10 + (c - '0');
        // Checked after each digit, so int64 never overflows: "2147483648" fails on its last
        // digit.
        if (value > std::numeric_limits<std::int32_t>::max())
            return RawValue{false, 0};
    }
    return RawValue{true, value};
}

}  // namespace

Ability PageNeeds(Page page) { return page == Page::WiFi ? Ability::WiFi : Ability::None; }

std::span<const Setting> PageSettings(Page page)
{
    static const auto spans = [] {
        std::array<std::span<const Setting>, kPages.size()> all{};
        const std::span<const Setting> rows = AllSettings();
        std::size_t first = 0;
        for (Page p : kPages) {
            std::size_t end = first;
            while (end < rows.size() && rows[end].page == p)
                ++end;
            // A page with no rows gets an empty span at the current position.
            all[static_cast<std::size_t>(p)] = rows.subspan(first, end - first);
            first = end;
        }
        return all;
    }();
    return spans[static_cast<std::size_t>(page)];
}

RawValue TypedToRaw(const Setting& setting, const TypedNumber& typed)
{
    if (setting.typing == Typing::Digits)
        return DigitsToRaw(typed.text);
    if (setting.scale == 0)
        return RawValue{true, TextToInt(typed.text)};
    return TextToRaw(typed.text, setting.scale, typed.separator);
}

std::string RawToSettingText(const Setting& setting, std::int32_t raw, char32_t separator)
{
    if (setting.scale == 0)
        return IntToText(raw);
    return RawToText(raw, setting.scale, separator);
}

std::int32_t CodeOfEntry(const Setting& setting, int entry)
{
    const auto entries = static_cast<int>(setting.choices().size());
    // Out-of-list entries fall back to entry 0: with firstCode 1, entries -1 and 0 both give code
    // 1.
    return setting.firstCode + (entry >= 0 && entry < entries ? entry : 0);
}

int EntryOfCode(const Setting& setting, std::int32_t code)
{
    // Subtracting in int64 keeps a code far from firstCode from overflowing; with firstCode 2,
    // code 1 selects entry 0.
    const std::int64_t entry = std::int64_t{code} - setting.firstCode;
    return entry >= 0 && entry < static_cast<std::int64_t>(setting.choices().size()) ? static_cast<int>(entry) : 0;
}

}  // namespace limer::pages
