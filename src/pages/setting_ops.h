// What every page does with its rows: judge the values of a save in the
// page's order and turn them into what is sent, read settings back from the
// instrument, and fill the page defaults. The page operations (logger.h,
// wifi.h, calibration.h, general.h) are these steps with their own lines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/link.h"
#include "device/params.h"
#include "pages/op_result.h"
#include "pages/refusal.h"
#include "pages/settings.h"

namespace limer::pages {

// What a save sends once every check has passed.
struct SavePlan {
    std::optional<ClockRecord> clock;  // sent alone, before the write sequence
    std::vector<ParamWrite> writes;  // the write sequence, in order
    // Lines added to the event log as they are (no time stamp), each as soon
    // as the first afterWrites writes have gone out.
    struct Line {
        std::size_t afterWrites;
        std::string text;
    };
    std::vector<Line> lines;
};

// The checks of a save over rows, in their order with the rows marked
// checkedLast at the end:
//  1. a parameter's flags with none set;
//  2. every conversion of a number, before any test;
//  3. each setting's own test: a number's range, a text that is empty or
//     does not fit its block, an address that is no address;
//  4. a number above the one it must not exceed.
// The first failure is the refusal. What passes becomes the plan: the
// settings' writes in row order (a parameter's flags as one value, where its
// first flag stands), each address followed by its normalised text as a line,
// the clock from the date-time setting.
Checked<SavePlan> CheckSettings(std::span<const Setting> rows, const SettingValues& values);

// A number of a save: a raw value as it is, a typed one converted by its
// row; no value at all counts as an empty text. Throws ConversionError.
RawValue NumberValue(const Setting& setting, const SettingValues& values);

// Sends a plan: the clock, the write sequence with its lines, then every
// value read back. True when the instrument took every value; otherwise
// result holds the failure line.
bool SendPlan(DeviceLink& link, const SavePlan& plan, OpResult& result);

struct SettingsRead {
    OpResult result;  // the values read, in row order; the failure line if the link was lost
    bool lost = false;  // an exchange failed: the rows after it were not read
    bool trusted = true;  // every value read was one the instrument can hold
};

// Reads rows in their order, one exchange per parameter (a parameter's
// flags share one read; the date-time setting is not a parameter). With a
// series, the rows needing an ability the series lacks are left out. A
// value not to be trusted is read again, at most reReads more times; the
// last value read is handed back either way.
SettingsRead ReadSettings(DeviceLink& link, std::span<const Setting> rows, std::optional<std::uint16_t> series,
                          int reReads);

// The page defaults of rows; sends and logs nothing.
OpResult FillDefaults(std::span<const Setting> rows, const FactoryDefaults& factory,
                      const std::string& defaultNetPassword);

}  // namespace limer::pages
