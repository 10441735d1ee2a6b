/*
 * Simulates the instrument's command handling with a parameter map and a clock offset. The
 * constructor seeds params_ with the factory defaults plus fixed values for the log, Wi-Fi and
 * port parameters; process answers each request by its code. Parameter writes take effect only
 * through a guarded sequence: WriteOpen with the right guard starts staging, WriteParam stages,
 * and WriteClose with the right guard commits. The clock is stored as an offset from the host's
 * local time; SetClock sets it and ReadClock adds it back.
 */
#include "device/sim_firmware.h"

#include <ctime>

#include "device/local_time.h"
#include "device/params.h"

namespace limer {

using namespace std::chrono;

namespace {

ClockRecord ToRecord(seconds localSeconds)
{
    // The time of day is the remainder after flooring to whole days.
    const sys_days days = floor<std::chrono::days>(sys_seconds{localSeconds});
    const year_month_day ymd{days};
    const hh_mm_ss<seconds> tod{sys_seconds{localSeconds} - days};
    const weekday wd{days};
    ClockRecord c;
    c.second = static_cast<std::uint8_t>(tod.seconds().count());
    c.minute = static_cast<std::uint8_t>(tod.minutes().count());
    c.hour = static_cast<std::uint8_t>(tod.hours().count());
    // ISO weekday, so Monday is 1 and Sunday is 7. For example, 0 seconds is Thursday 1 Jan 1970,
    // which gives weekday 4, day 1, month 1, year 70.
    c.weekday = static_cast<std::uint8_t>(wd.iso_encoding());
    c.day = static_cast<std::uint8_t>(static_cast<unsigned>(ymd.day()));
    c.month = static_cast<std::uint8_t>(static_cast<unsigned>(ymd.month()));
    c.year = static_cast<std::uint8_t>(static_cast<int>(ymd.year()) % 100);
    return c;
}

// The instant a clock record names (years 2000..2099); nullopt when the
// record is no calendar date.
std::optional<seconds> FromRecord(const ClockRecord& c)
{
    // The record's year is read as 2000 + year. ok() rejects a month of 0 or 13 and a day such as
    // 30 February. The weekday byte is never checked.
    const year_month_day ymd{year{2000 + c.year}, month{c.month}, day{c.day}};
    if (!ymd.ok() || c.hour > 23 || c.minute > 59 || c.second > 59)
        return std::nullopt;
    // For example, 5 Jan 2023 10:20:30 gives the day's midnight plus 37230 seconds.
    return duration_cast<seconds>(sys_days{ymd}.time_since_epoch()) + hours{c.hour} + minutes{c.minute}
           + seconds{c.second};
}

}  // namespace

// The host's local wall-clock time as a count of seconds since 1970 as if
// it were UTC, so that calendar arithmetic needs no time zone.
seconds LocalNow()
{
    // The local broken-down time is rebuilt as if it were UTC. A local 10:00 on some day becomes
    // that day's count of days times 86400 plus 36000.
    const std::time_t t = system_clock::to_time_t(system_clock::now());
    const std::tm tm = LocalTime(t);
    const sys_days days = year_month_day{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                                         day{static_cast<unsigned>(tm.tm_mday)}};
    return duration_cast<seconds>(days.time_since_epoch()) + hours{tm.tm_hour} + minutes{tm.tm_min}
           + seconds{tm.tm_sec};
}

SimFirmware::SimFirmware(std::uint32_t openGuard, std::uint32_t closeGuard)
    : openGuard_(openGuard), closeGuard_(closeGuard)
{
    // Only parameters that have a factory default get an entry here; the rest are set below or
    // stay absent.
    FactoryDefaults defaults;
    defaults.LoadFactoryDefaults();
    for (std::uint16_t n = 0; n <= paramPort; ++n)
        if (auto v = defaults.get(n))
            params_[n] = *v;
    // These parameters have no factory default, so a new simulated instrument is given fixed
    // values for them.
    params_[paramLogFlag] = 1;
    params_[paramLogInterval] = 2;
    params_[paramLogChannels] = 3;
    params_[paramLogMem] = 1024;
    params_[paramLogDateTime] = kLogDateTimeValue;
    params_[paramWiFiInterval] = 1;
    params_[paramPort] = 8888;
}

std::int32_t SimFirmware::param(std::uint16_t number) const
{
    const auto it = params_.find(number);
    // A parameter never set reads as 0.
    return it == params_.end() ? 0 : it->second;
}

void SimFirmware::setParam(std::uint16_t number, std::int32_t value) { params_[number] = value; }

// Uses the offset only; a forced clockReply_ is not consulted here.
ClockRecord SimFirmware::clockAt(seconds localNow) const { return ToRecord(localNow + clockOffset_); }

Report SimFirmware::process(const Report& request, seconds localNow)
{
    // The reply starts zeroed, so byte 0 is report ID 0 and every unused byte is 0. Only the
    // command code is echoed.
    Report reply{};
    Put(reply, kCommandCode, CommandOf(request));
    switch (CommandOf(request)) {
    case cmdWriteOpen:
        // A wrong guard changes nothing, not even an open sequence. The right guard starts a
        // fresh, empty staging map.
        if (Get(request, wire::WriteOpen::guard) == openGuard_) {
            sequenceOpen_ = true;
            staged_.clear();
        }
        break;
    case cmdWriteClose:
        // Staged values are committed only when a sequence is open and the guard matches.
        if (sequenceOpen_ && Get(request, wire::WriteClose::guard) == closeGuard_) {
            for (const auto& [n, v] : staged_)
                params_[n] = v;
        }
        // Any close ends the sequence; a wrong guard drops what was staged.
        sequenceOpen_ = false;
        staged_.clear();
        break;
    case cmdReadParam: {
        // An unknown parameter answers 0, like param().
        const auto it = params_.find(static_cast<std::uint16_t>(Get(request, wire::ReadParam::param)));
        Put(reply, wire::ReadParam::value, static_cast<std::uint32_t>(it == params_.end() ? 0 : it->second));
        break;
    }
    case cmdWriteParam:
        // A write outside an open sequence is accepted but has no effect.
        if (sequenceOpen_)
            staged_[static_cast<std::uint16_t>(Get(request, wire::WriteParam::param))] =
                static_cast<std::int32_t>(Get(request, wire::WriteParam::value));
        break;
    case cmdReadClock:
        // A forced record replaces the clock until setClockReply(nullopt) is called.
        PutClock(reply, clockReply_ ? *clockReply_ : ToRecord(localNow + clockOffset_));
        break;
    case cmdSetClock:
        // A record that is no calendar date leaves the offset unchanged. Otherwise, setting 12:00
        // while the host reads 11:00 gives an offset of +3600 s.
        if (auto t = FromRecord(ReplyClock(request)))
            clockOffset_ = *t - localNow;
        break;
    case cmdEraseLog:
        // Erasing empties the log memory count as well as counting the erase.
        params_[paramLogMem] = 0;
        ++eraseCount_;
        break;
    case cmdApplyNetwork:
        ++applyCount_;
        break;
    // An unknown code gets a reply carrying only its code.
    default:
        break;
    }
    return reply;
}

}  // namespace limer
