// The data logger page: defaults, save, deferred read-back and memory erase.
// Each operation takes the page's values by setting and hands back what to
// show and what to log; the window only applies the result.
#pragma once

#include <cstdint>
#include <optional>

#include "device/link.h"
#include "device/params.h"
#include "pages/clock.h"
#include "pages/op_result.h"
#include "pages/refusal.h"
#include "pages/setting_ops.h"

namespace limer::pages {

inline constexpr int kReadImplausible = 1;  // a deferred read that must run again
// Reads of an implausible data logger state before the page gives up.
inline constexpr int kLogReadAttempts = 3;

// The page defaults of the interval, the channels and the critical levels.
// Touches no clock picker.
OpResult FillLogDefaults(const FactoryDefaults& defaults);

// The save's checks in order (channels, conversions, ranges, order): the
// clock and the writes (the log flag first and the fixed date-time last
// around the page's settings), or the refusal to hand back when nothing may
// be sent.
Checked<SavePlan> CheckLogSettings(const SettingValues& values);
// Sets the instrument's clock and writes the logger parameters.
OpResult SendLogSettings(DeviceLink& link, const SavePlan& plan);
// CheckLogSettings, then SendLogSettings.
OpResult SaveLogSettings(DeviceLink& link, const SettingValues& values);

struct LogReadOutcome {
    int status = kOpComplete;  // kOpComplete, or kReadImplausible: run again
    OpResult result;
    // Set when the read completed with a plausible clock: the pickers take
    // it and the clock following stops.
    std::optional<ClockDateTime> clock;
};

// One run of the deferred read. attempt counts the runs of this read from 1;
// the run numbered kLogReadAttempts gives up on an implausible state. The
// settings an instrument of this series lacks (the critical levels) are not
// read.
LogReadOutcome ReadLogSettings(DeviceLink& link, std::uint16_t deviceSeries, int attempt);

// One cmdEraseLog exchange and the line that tells how it went.
OpResult EraseLogMemory(DeviceLink& link);

}  // namespace limer::pages
