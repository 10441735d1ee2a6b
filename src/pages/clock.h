// The instrument's clock. It is a plain calendar clock: it counts seconds and
// knows no time zone and no summer time. The record cmdSetClock sends and
// whether a record read back can be trusted are here, and how the window's
// pickers and limerctl follow the clock after a read, so that every zone
// gives the same pickers and a Read then Save leaves it where it was,
// however often it is repeated.
#pragma once

#include <chrono>
#include <cstdint>

#include "device/report.h"
#include "pages/setting_value.h"

namespace limer::pages {

// Weekday of a date, 1 = Monday .. 7 = Sunday.
int IsoWeekday(int year, int month, int day);
// The clock record a save sends for a date and time.
ClockRecord ClockRecordFor(int year, int month, int day, int hour, int minute, int second);
ClockRecord ClockRecordFor(const ClockDateTime& at);

// True when a clock reply lies within the bounds the firmware's clock can
// hold and is a calendar date.
bool ClockPlausible(const ClockRecord& clock);
// The date and time of a clock reply (years 2000..2099).
ClockDateTime ClockDateTimeOf(const ClockRecord& clock);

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
