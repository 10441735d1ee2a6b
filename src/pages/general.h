// The general service page: the instrument number, initialisation with the
// factory defaults, and the memory counter written into the event log.
#pragma once

#include <string>

#include "device/link.h"
#include "device/params.h"
#include "pages/fields.h"
#include "pages/op_result.h"
#include "pages/refusal.h"

namespace limer::pages {

// Reads parameter 0 into the number field.
OpResult GeneralReadNumber(DeviceLink& link);
// The number's conversion: the write, or the refusal to hand back when
// nothing may be sent.
Checked<ParamWrite> GeneralCheckNumber(const std::string& text);
// Writes the field's integer into parameter 0; no range applies.
OpResult GeneralWriteNumber(const std::string& text, DeviceLink& link);
// Writes parameters 0..25 with their factory defaults in one write sequence;
// changes no field.
OpResult GeneralInitialise(const FactoryDefaults& defaults, DeviceLink& link);
// Logs the memory counter (parameter 34), then reads parameter 31 and leaves
// its reply unused.
OpResult GeneralReadLogMem(DeviceLink& link);

}  // namespace limer::pages
