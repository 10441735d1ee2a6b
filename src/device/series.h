// The device series, derived from the first two characters of the USB
// serial number.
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
inline constexpr std::uint16_t kWiFiSeries = 24;  // series from which instruments have Wi-Fi

}  // namespace limer
