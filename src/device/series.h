// The device series, derived from the first two characters of the USB
// serial number, and what instruments of a series can do.
#pragma once

#include <cstdint>
#include <string>

namespace limer {

// '0'..'9' give 0..9, 'A'..'F' give 10..15; every other character keeps its
// own code (lower-case hex letters included).
int HexDigitValue(unsigned char c);

// (HexDigitValue(c0) << 4) | HexDigitValue(c1), in 16 bits; characters above
// 255 count as '?', positions past the end as code 0.
std::uint16_t SeriesFromSerial(const std::u32string& serial);

inline constexpr std::uint16_t kVendorId = 0x0483;
inline constexpr std::uint16_t kProductIdA = 0x9912;
inline constexpr std::uint16_t kProductIdB = 0x3257;

// What an instrument may or may not have, by its series (series.cpp holds
// the series each ability comes with).
enum class Ability : std::uint8_t {
    None,  // every instrument: nothing to ask
    WiFi,  // a Wi-Fi module
    CriticalLevels,  // critical levels of temperature and humidity
};

bool HasAbility(std::uint16_t series, Ability ability);

}  // namespace limer
