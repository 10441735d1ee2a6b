// The two guard values that open and close a write sequence. The firmware
// compares them; the program reads them from its settings, with these as
// the defaults.
#pragma once

#include <cstdint>

namespace limer {

inline constexpr std::uint32_t kDefaultWriteOpenGuard = 0x4C4D5201;   // "LMR" 01
inline constexpr std::uint32_t kDefaultWriteCloseGuard = 0x4C4D52FE;  // "LMR" FE

}  // namespace limer
