#include "pages/clock.h"

#include <ctime>

#include "device/local_time.h"

namespace limer::pages {

using namespace std::chrono;

namespace {

std::int64_t WholeSeconds(SystemTime t) { return floor<seconds>(t.time_since_epoch()).count(); }

}  // namespace

std::int64_t CalendarSeconds(const ClockDateTime& t)
{
    const sys_days days =
        year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
    return days.time_since_epoch().count() * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
}

ClockDateTime CalendarDateTime(std::int64_t s)
{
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
    return CalendarDateTime(CalendarSeconds(reading) + WholeSeconds(now) - WholeSeconds(readAt));
}

std::int64_t InstrumentClock::offsetFromLocal() const
{
    return CalendarSeconds(reading) - CalendarSeconds(LocalCalendarTime(readAt));
}

}  // namespace limer::pages
