// The calibration pages (temperature, humidity, pressure): single reads and
// writes of offset and slope, read-all and write-all of a page, and the
// default fills, all driven by the pages' rows (settings.h).
#pragma once

#include <span>

#include "device/link.h"
#include "device/params.h"
#include "pages/op_result.h"
#include "pages/refusal.h"
#include "pages/setting_ops.h"

namespace limer::pages {

enum class CalPage { Temp, Humi, Press };
// The pages that have read-all and write-all buttons.
enum class CoeffPage { Temp, Humi };

// The settings of a page, in the order of its read-all and write-all.
std::span<const Setting> CalibrationSettings(CalPage page);
inline CalPage PageOf(CoeffPage page) { return page == CoeffPage::Temp ? CalPage::Temp : CalPage::Humi; }
// The page whose settings a calibration page holds.
Page PageFor(CalPage page);

// A single read or write works on a setting with its own buttons
// (Setting::own): the offsets and slopes.

// cmdReadParam of the setting's parameter; hands back its value and logs.
OpResult CalibrationSingleRead(SettingId setting, DeviceLink& link);
// The single write's conversion and own range test: the write, or the
// refusal to hand back when nothing may be sent.
Checked<ParamWrite> CalibrationCheckSingle(SettingId setting, const SettingValues& values);
// Converts, tests the setting's own range, writes one parameter and logs.
OpResult CalibrationSingleWrite(SettingId setting, const SettingValues& values, DeviceLink& link);
// Reads every setting of the page in table order, then logs once.
OpResult CalibrationReadAll(CoeffPage page, DeviceLink& link);
// All conversions, then all range tests: the writes in table order, or the
// refusal to hand back when nothing may be sent.
Checked<SavePlan> CalibrationCheckAll(CoeffPage page, const SettingValues& values);
// CalibrationCheckAll, then one write sequence.
OpResult CalibrationWriteAll(CoeffPage page, const SettingValues& values, DeviceLink& link);
// The page's settings from the factory defaults; sends and logs nothing.
OpResult FillCalibrationDefaults(CalPage page, const FactoryDefaults& defaults);

}  // namespace limer::pages
