/*
 * Converts between the instrument's clock record and calendar dates and times, and follows that
 * clock forward from one reading. A record keeps a two-digit year and a weekday computed from the
 * full date. A reply counts as plausible only when its fields are in bounds and form a real date
 * in 2000 to 2099. CalendarSeconds and CalendarDateTime map a date to plain seconds and back.
 * Through them InstrumentClock adds the computer's elapsed whole seconds to a reading, or compares
 * the reading with local time.
 */
#include "pages/clock.h"

#include <chrono>
#include <ctime>

#include "device/local_time.h"

namespace limer::pages {

namespace {

bool IsCalendarDate(int year, unsigned month, unsigned day)
{
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    return date.ok();
}

// Floors, so a moment before 1970 rounds to the earlier second rather than toward zero.
std::int64_t WholeSeconds(std::chrono::system_clock::time_point t)
{
    return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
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
    // Only the last two digits are kept, so 2024 becomes 24; the weekday above still uses the full
    // year.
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
    // Month 0, day 0 or a day past its month's end, such as 30 February, pass the bounds but fail
    // the calendar test.
    return c.second <= 59 && c.minute <= 59 && c.hour <= 23 && c.day <= 31 && c.month <= 12
           && IsCalendarDate(2000 + c.year, c.month, c.day);
}

ClockDateTime ClockDateTimeOf(const ClockRecord& c)
{
    return ClockDateTime{2000 + c.year, c.month, c.day, c.hour, c.minute, c.second};
}

using namespace std::chrono;

std::int64_t CalendarSeconds(const ClockDateTime& t)
{
    const sys_days days =
        year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
    // For example, 1970-01-02 01:00:05 gives 1 × 86400 + 3600 + 5 = 90005.
    return days.time_since_epoch().count() * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
}

ClockDateTime CalendarDateTime(std::int64_t s)
{
    // Flooring to whole days keeps negative input right: −1 gives 1969-12-31 23:59:59.
    const sys_days days = floor<std::chrono::days>(sys_seconds{seconds{s}});
    const year_month_day ymd{days};
    const hh_mm_ss<seconds> tod{sys_seconds{seconds{s}} - days};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(tod.hours().count()),
            static_cast<int>(tod.minutes().count()),
            static_cast<int>(tod.seconds().count())};
}

ClockDateTime LocalCalendarTime(SystemTime moment)
{
    const std::tm tm = LocalTime(static_cast<std::time_t>(WholeSeconds(moment)));
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

ClockDateTime InstrumentClock::at(SystemTime now) const
{
    // Both moments are cut to whole seconds before the subtraction. Read at 10:00:00.4 and asked
    // at 10:00:05.9, a reading of 12:00:00 shows 12:00:05.
    return CalendarDateTime(CalendarSeconds(reading) + WholeSeconds(now) - WholeSeconds(readAt));
}

std::int64_t InstrumentClock::offsetFromLocal() const
{
    return CalendarSeconds(reading) - CalendarSeconds(LocalCalendarTime(readAt));
}

}  // namespace limer::pages
