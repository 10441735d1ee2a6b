// The data logger page: defaults, save, deferred read-back and memory erase.
// Each operation takes what it needs from the page as plain values and hands
// back what to show and what to log; the window only applies the result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/link.h"
#include "device/params.h"
#include "pages/fields.h"
#include "pages/op_result.h"
#include "pages/refusal.h"

namespace limer::pages {

inline constexpr int kReadImplausible = 1;  // a deferred read that must run again
// Reads of an implausible data logger state before the page gives up.
inline constexpr int kLogReadAttempts = 3;

inline constexpr int kLogIntervalEntries = 11;  // codes 2..12

// Everything the save sends, taken from the page in one go.
struct LogPageInput {
    int intervalIndex = 0;  // selected entry of the interval list
    bool temperature = false;
    bool humidity = false;
    bool pressure = false;
    std::string tLimitMin, tLimitMax, rhLimitMin, rhLimitMax;
    int year = 2000, month = 1, day = 1;  // the date picker
    int hour = 0, minute = 0, second = 0;  // the time picker
};

struct ClockDateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    friend bool operator==(const ClockDateTime&, const ClockDateTime&) = default;
};

// The interval list entry, combo box and check boxes as page defaults, and
// the critical levels from the factory defaults. Touches no clock picker.
OpResult FillLogDefaults(const FactoryDefaults& defaults, char32_t separator);

// What the save sends once its input has passed every check.
struct LogSavePlan {
    ClockRecord clock;
    std::vector<ParamWrite> writes;
};

// The save's checks in order (channels, conversions, ranges, order): the
// plan, or the refusal to hand back when nothing may be sent.
Checked<LogSavePlan> CheckLogSettings(const LogPageInput& input, char32_t separator);
// Sets the instrument's clock and writes the logger parameters.
OpResult SendLogSettings(DeviceLink& link, const LogSavePlan& plan);
// CheckLogSettings, then SendLogSettings.
OpResult SaveLogSettings(DeviceLink& link, const LogPageInput& input, char32_t separator);

// True when a clock reply lies within the bounds the firmware's clock can
// hold and is a calendar date.
bool ClockPlausible(const ClockRecord& clock);

// Weekday of a date, 1 = Monday .. 7 = Sunday.
int IsoWeekday(int year, int month, int day);
// The clock record the save sends for a date and time.
ClockRecord ClockRecordFor(int year, int month, int day, int hour, int minute, int second);

struct LogReadOutcome {
    int status = kOpComplete;  // kOpComplete, or kReadImplausible: run again
    OpResult result;
    // Set when the read completed with a plausible clock: the pickers take
    // it and the clock following stops.
    std::optional<ClockDateTime> clock;
};

// One run of the deferred read. attempt counts the runs of this read from 1;
// the run numbered kLogReadAttempts gives up on an implausible state. The
// critical levels are read only for instruments of series above 23.
LogReadOutcome ReadLogSettings(DeviceLink& link, std::uint16_t deviceSeries, int attempt, char32_t separator);

// One cmdEraseLog exchange and the line that tells how it went.
OpResult EraseLogMemory(DeviceLink& link);

}  // namespace limer::pages
