#include "pages/clock.h"

#include <chrono>

namespace limer::pages {

namespace {

bool IsCalendarDate(int year, unsigned month, unsigned day)
{
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    return date.ok();
}

}  // namespace

int IsoWeekday(int year, int month, int day)
{
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{date}}.iso_encoding());
}

ClockRecord ClockRecordFor(int year, int month, int day, int hour, int minute, int second)
{
    ClockRecord c;
    c.second = static_cast<std::uint8_t>(second);
    c.minute = static_cast<std::uint8_t>(minute);
    c.hour = static_cast<std::uint8_t>(hour);
    c.weekday = static_cast<std::uint8_t>(IsoWeekday(year, month, day));
    c.day = static_cast<std::uint8_t>(day);
    c.month = static_cast<std::uint8_t>(month);
    c.year = static_cast<std::uint8_t>(year % 100);
    return c;
}

ClockRecord ClockRecordFor(const ClockDateTime& at)
{
    return ClockRecordFor(at.year, at.month, at.day, at.hour, at.minute, at.second);
}

// The bounds the firmware's clock can hold, and a real date: a reply that is
// no calendar date is as untrustworthy as one out of bounds.
bool ClockPlausible(const ClockRecord& c)
{
    return c.second <= 59 && c.minute <= 59 && c.hour <= 23 && c.day <= 31 && c.month <= 12
           && IsCalendarDate(2000 + c.year, c.month, c.day);
}

ClockDateTime ClockDateTimeOf(const ClockRecord& c)
{
    return ClockDateTime{2000 + c.year, c.month, c.day, c.hour, c.minute, c.second};
}

}  // namespace limer::pages
