// The defaults of the instrument-facing settings: the two guard values that
// open and close a write sequence (the firmware compares them) and the
// default network password.
#pragma once

#include <cstdint>

namespace limer {

inline constexpr std::uint32_t kDefaultWriteOpenGuard = 0x4C4D5201;  // "LMR" 01
inline constexpr std::uint32_t kDefaultWriteCloseGuard = 0x4C4D52FE;  // "LMR" FE

// The network password a new instrument holds and the Wi-Fi page starts
// with; the program reads it from its settings, with this as the default.
inline constexpr const char* kDefaultNetPassword = "dvr59031642";

}  // namespace limer
