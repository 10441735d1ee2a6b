// The general service page: the instrument number, initialisation with the
// factory defaults, and the memory counter written into the event log.
#pragma once

#include "device/link.h"
#include "device/params.h"
#include "pages/op_result.h"
#include "pages/refusal.h"
#include "pages/setting_ops.h"

namespace limer::pages {

// Reads parameter 0 into the number.
OpResult GeneralReadNumber(DeviceLink& link);
// The number's conversion: the write, or the refusal to hand back when
// nothing may be sent.
Checked<SavePlan> GeneralCheckNumber(const SettingValues& values);
// Writes the number into parameter 0; no range applies.
OpResult GeneralWriteNumber(const SettingValues& values, DeviceLink& link);
// Writes parameters 0..25 with their factory defaults in one write sequence;
// changes no field.
OpResult GeneralInitialise(const FactoryDefaults& defaults, DeviceLink& link);
// Logs the memory counter (parameter 34), then reads parameter 31 and leaves
// its reply unused.
OpResult GeneralReadLogMem(DeviceLink& link);

}  // namespace limer::pages
