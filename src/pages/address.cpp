/*
 * Splits dotted address text at its first three dots into four parts. It checks that each trimmed
 * part is a decimal number from 0 to 255, joins the trimmed parts back with dots, and lays the
 * text out as the fifteen-character field of four right-aligned three-position groups.
 * SplitForCheck feeds both the check and the normalisation, so those two see the same parts.
 */
#include "pages/address.h"

#include <array>

namespace limer::pages {

namespace {

using Parts = std::array<std::string_view, 4>;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Each of the first three parts ends at the next dot; where that dot is
// missing the part is empty and the rest of the text carries on, so the
// text without dots all lands in the last part.
Parts SplitForCheck(std::string_view text)
{
    Parts parts;
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) {
            // For example "1.2" gives "1", "", "", "2", and the empty middle parts then fail the
            // check.
            parts[i] = {};
        } else {
            parts[i] = text.substr(0, dot);
            text.remove_prefix(dot + 1);
        }
    }
    parts[3] = text;
    return parts;
}

bool IsByteNumber(std::string_view part)
{
    if (part.empty())
        return false;
    unsigned value = 0;
    for (char c : part) {
        if (!IsDigit(c))
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // The limit is tested after each digit, so a long run of digits cannot overflow; leading
        // zeros pass, so "007" counts as 7.
        if (value > 255)
            return false;
    }
    return true;
}

}  // namespace

bool CheckAddressText(std::string_view text)
{
    for (std::string_view part : SplitForCheck(text))
        if (!IsByteNumber(Trim(part)))
            return false;
    return true;
}

std::string NormalizeAddressText(std::string_view text)
{
    const Parts parts = SplitForCheck(text);
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += '.';
        result += Trim(parts[i]);
    }
    return result;
}

std::string LayAddressText(std::string_view text)
{
    std::string field;
    for (int group = 0; group < 4; ++group) {
        std::string_view part;
        if (group < 3) {
            const std::size_t dot = text.find('.');
            part = text.substr(0, dot);
            // Unlike SplitForCheck, a missing dot empties the rest of the text here, so "1.2" lays
            // out as the groups "1" and "2" followed by two blank groups.
            text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
        } else {
            part = text;
        }
        part = Trim(part);
        bool fits = part.size() <= 3;
        for (char c : part)
            fits = fits && (IsDigit(c) || c == ' ');
        if (group > 0)
            field += '.';
        if (fits)
            field += std::string(3 - part.size(), ' ') + std::string(part);
        else
            field += "   ";
    }
    return field;
}

}  // namespace limer::pages
