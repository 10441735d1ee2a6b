// Every interval and timeout of the window, named once.
#pragma once

#include <chrono>

namespace timings {

// Connection supervision: the first look for the instrument soon after the
// window opens, then one a second.
inline constexpr std::chrono::milliseconds kFirstDiscovery{100};
inline constexpr std::chrono::milliseconds kDiscoveryInterval{1000};
// The clock pickers follow a clock once a second.
inline constexpr std::chrono::milliseconds kClockFollowInterval{1000};
// Nothing goes to the instrument before the busy indicator's tick: a read
// after the click, the erase over three ticks.
inline constexpr std::chrono::milliseconds kBusyTick{5000};
// One frame of the busy indicator's arc.
inline constexpr std::chrono::milliseconds kSpinnerFrame{40};
// How long a second copy of the program waits for the first to answer.
inline constexpr std::chrono::milliseconds kActivationTimeout{2000};
// How long the window waits at start for the HID library to be prepared.
inline constexpr std::chrono::milliseconds kLibraryLoadLimit{10000};

constexpr int Ms(std::chrono::milliseconds d) { return static_cast<int>(d.count()); }

}  // namespace timings
