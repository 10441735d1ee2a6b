// The instrument's clock is a plain calendar clock: it counts seconds and
// knows no time zone and no summer time. The window's pickers and limerctl
// follow it as one, so every zone gives the same pickers, and a Read then
// Save leaves it where it was, however often it is repeated.
#pragma once

#include <chrono>
#include <cstdint>

#include "pages/logger.h"

namespace limer::pages {

using SystemTime = std::chrono::system_clock::time_point;

// Seconds of a plain calendar (every day 86 400 s) since 1970-01-01 00:00,
// and back.
std::int64_t CalendarSeconds(const ClockDateTime& t);
ClockDateTime CalendarDateTime(std::int64_t seconds);

// The computer's wall clock at a moment, as the local time zone shows it,
// to the second.
ClockDateTime LocalCalendarTime(SystemTime moment);

// A reading of the instrument's clock and the moment its reply came.
struct InstrumentClock {
    ClockDateTime reading;
    SystemTime readAt;

    // What the instrument's clock shows at `now`: the reading moved on by
    // the seconds the computer's clock has turned since. The instrument's
    // seconds turn with the computer's once a save has set it (a set names
    // the second the clock is in), so a save of what this shows sets the
    // very second the instrument already holds: no drift over repeated
    // Read and Save. Real seconds, so the computer's own summer time
    // change does not move it either.
    ClockDateTime at(SystemTime now) const;
    // How far the instrument's clock is ahead of the computer's local time
    // at the reading, in calendar seconds (negative when behind).
    std::int64_t offsetFromLocal() const;
};

}  // namespace limer::pages
