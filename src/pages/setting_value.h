// The values page operations take and hand back, by setting id. Each kind
// of setting has its type of value: a number (raw, or as the operator typed
// it), a list entry, a flag, a text or an address, the clock's date and time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "pages/numeric.h"

namespace limer::pages {

// Every setting of every page; the ids and their rows are in settings.h.
enum class SettingId : std::uint8_t;

// A number as the operator typed it into a field. The page operation
// converts it at its turn among the checks, with this separator.
struct TypedNumber {
    std::string text;
    char32_t separator = U'.';
    friend bool operator==(const TypedNumber&, const TypedNumber&) = default;
};

// The entry chosen in a list, counted from 0.
struct Choice {
    int entry = 0;
    friend bool operator==(const Choice&, const Choice&) = default;
};

struct ClockDateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    friend bool operator==(const ClockDateTime&, const ClockDateTime&) = default;
};

// Number: RawValue (what operations hand back, and a number that is no text
// any more) or TypedNumber; Choice: Choice; Flag: bool; Text and Address:
// std::string (an address as its field shows it); DateTime: ClockDateTime.
using SettingValue = std::variant<RawValue, TypedNumber, Choice, bool, std::string, ClockDateTime>;

// What a save takes. A setting without a value counts as an empty text, an
// unset flag, the first entry of its list, 1 January 2000 at midnight.
using SettingValues = std::map<SettingId, SettingValue>;

}  // namespace limer::pages
