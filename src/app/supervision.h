// Connection supervision's memory between two discovery ticks: whether the
// instrument was last reported found or absent, and its series. Each tick's
// result becomes the lines to log and, on a change, what the window does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/discovery.h"

class Supervision {
public:
    enum class Change { None, Found, Lost };

    struct Step {
        std::vector<std::string> log;  // in order
        Change change = Change::None;
    };

    // The found line and the absent line come once per change; discovery's
    // own lines (a library or open failure) come before them, every time.
    Step onDiscovery(const limer::DiscoveryResult& result);

    // An instrument is attached as far as the last tick knows.
    bool connected() const { return foundReported_; }
    // The series of the instrument last found (0 before any).
    std::uint16_t series() const { return series_; }

private:
    std::uint16_t series_ = 0;
    bool foundReported_ = false;
    bool absentReported_ = false;
};
