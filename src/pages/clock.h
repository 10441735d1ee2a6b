// The instrument's clock as a date and time: the record cmdSetClock sends,
// and whether a record read back can be trusted.
#pragma once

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

}  // namespace limer::pages
