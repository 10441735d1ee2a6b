// What one setting of the instrument is to the program: the parameter that
// holds it, how its value is shown and entered, what a save accepts, what a
// value read back may hold, the page default, the ability it needs and its
// key in limerctl's profile. The rows themselves are in settings.h.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "device/series.h"
#include "pages/interval_list.h"
#include "pages/numeric.h"
#include "pages/setting_value.h"

namespace limer::pages {

enum class Page : std::uint8_t { Logger, WiFi, General, Temperature, Humidity, Pressure };

// The ability a whole page needs: the Wi-Fi page is for instruments with
// Wi-Fi; a setting may need another of its own (Setting::needs).
Ability PageNeeds(Page page);

enum class SettingKind : std::uint8_t {
    Number,  // a parameter's raw value, shown as raw x 10^-scale
    Choice,  // an entry of a list; the parameter holds the entry's code
    Flag,  // one bit of a parameter
    Text,  // a text packed into a block of parameters
    Address,  // a dotted address packed into a block of parameters
    DateTime,  // the instrument's clock, sent with cmdSetClock (no parameter)
};

// How a number the operator typed becomes a raw value.
enum class Typing : std::uint8_t {
    // As the framework converts a number (numeric.h): a text that is no
    // number is a conversion error, which stops the save before anything
    // is logged.
    Decimal,
    // Plain decimal digits: any other text has no raw value and is refused
    // by the setting's check, with its message.
    Digits,
};

struct Range {
    std::int64_t lo, hi;
    constexpr bool contains(std::int64_t value) const { return value >= lo && value <= hi; }
};
inline constexpr Range kAnyRaw{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};

// The raw values a check accepts and the line that refuses any other.
struct RangeCheck {
    Range accepts{0, 0};
    const char* message = nullptr;  // nullptr: no check

    bool passes(const RawValue& value) const { return value.within(accepts.lo, accepts.hi); }
};

// A number that must not exceed another setting's number.
struct OrderCheck {
    SettingId notAbove{};
    const char* message = nullptr;  // nullptr: no such check
};

// A setting with its own read and write buttons: their lines and the own
// write's check, apart from the page's.
struct OwnButtons {
    const char* readDone = nullptr;  // nullptr: no own buttons
    RangeCheck check{};
    const char* writeDone = nullptr;
};

// What the page's defaults put into a setting.
struct Default {
    enum class From : std::uint8_t {
        Nothing,  // the defaults leave it as it is
        FactoryTable,  // the factory default of its parameter
        Value,  // value: a raw number, a list entry, a flag (0 or 1)
        Text,  // text
        NetPassword,  // the setting defaultNetPassword of the program
    };
    From from = From::Nothing;
    std::int32_t value = 0;
    const char* text = nullptr;
};
inline constexpr Default kFactoryDefault{Default::From::FactoryTable};
inline constexpr Default kNetPasswordDefault{Default::From::NetPassword};
constexpr Default DefaultValue(std::int32_t value) { return {Default::From::Value, value, nullptr}; }
constexpr Default DefaultText(const char* text) { return {Default::From::Text, 0, text}; }

inline constexpr std::uint16_t kNoParam = 0xFFFF;

struct Setting {
    SettingId id;
    Page page;
    SettingKind kind;
    std::uint16_t param = kNoParam;  // the parameter, or the first of its block
    int scale = 0;  // Number: k of the scale 10^-k; 0: a whole number
    Typing typing = Typing::Decimal;  // Number
    std::uint8_t bit = 0;  // Flag: its bit in the parameter
    std::uint8_t bytes = 0;  // Text, Address: the size of the block
    std::span<const IntervalEntry> (*choices)() = nullptr;  // Choice: the list
    std::int32_t firstCode = 0;  // Choice: the code of the list's first entry
    // Number: the range the page's save accepts; Text: the line that
    // refuses a text the block cannot hold; Address: the line that refuses
    // a text that is no address.
    RangeCheck check{};
    // Text: the line that refuses an empty text. Flag: the line that
    // refuses a save with none of its parameter's flags set (on the first).
    const char* emptyMessage = nullptr;
    OrderCheck order{};  // Number
    // Judged after every other setting of the page, whatever its place.
    bool checkedLast = false;
    // Number, Choice: what a value read back may be and still be trusted.
    Range trusted = kAnyRaw;
    OwnButtons own{};
    Default pageDefault{};
    Ability needs = Ability::None;  // beyond what its page needs
    // Its key in limerctl's profile, in the section of its page; nullptr:
    // profiles do not hold it. Keys are part of the profile format: they
    // never change.
    const char* profileKey = nullptr;
};

// ---- One row's conversions and codes --------------------------------------

// A number the operator typed, as the setting's typing converts it. Throws
// ConversionError (Typing::Decimal).
RawValue TypedToRaw(const Setting& setting, const TypedNumber& typed);
// The text a field shows for a raw value, with the given decimal separator.
std::string RawToSettingText(const Setting& setting, std::int32_t raw, char32_t separator);

// The code a list entry stands for; an entry outside the list counts as
// the first.
std::int32_t CodeOfEntry(const Setting& setting, int entry);
// The entry a code selects; a code that stands for no entry selects the first.
int EntryOfCode(const Setting& setting, std::int32_t code);

// The parameters a text or address block spans.
inline std::size_t BlockParams(const Setting& setting) { return setting.bytes / 4u; }

}  // namespace limer::pages
