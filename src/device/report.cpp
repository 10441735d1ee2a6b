#include "device/report.h"

namespace limer {

std::uint16_t GetU16(const Report& r, std::size_t at) { return static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8)); }

std::uint32_t GetU32(const Report& r, std::size_t at)
{
    return static_cast<std::uint32_t>(r[at]) | (static_cast<std::uint32_t>(r[at + 1]) << 8)
           | (static_cast<std::uint32_t>(r[at + 2]) << 16) | (static_cast<std::uint32_t>(r[at + 3]) << 24);
}

void PutU16(Report& r, std::size_t at, std::uint16_t v)
{
    r[at] = static_cast<std::uint8_t>(v & 0xFF);
    r[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(Report& r, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        r[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

namespace {
void Header(Report& r, Command c)
{
    r[0] = 0;  // unnumbered reports: report ID 0
    r[1] = c;
}
}  // namespace

void BuildWriteOpen(Report& r, std::uint32_t openGuard)
{
    Header(r, cmdWriteOpen);
    PutU32(r, 2, openGuard);
}

void BuildWriteClose(Report& r, std::uint32_t closeGuard)
{
    Header(r, cmdWriteClose);
    PutU32(r, 2, closeGuard);
}

void BuildReadParam(Report& r, std::uint16_t param)
{
    Header(r, cmdReadParam);
    PutU16(r, 2, param);
}

void BuildWriteParam(Report& r, std::uint16_t param, std::int32_t value)
{
    Header(r, cmdWriteParam);
    PutU16(r, 2, param);
    PutU32(r, 4, static_cast<std::uint32_t>(value));
}

void BuildReadClock(Report& r) { Header(r, cmdReadClock); }

void PutClock(Report& r, const ClockRecord& c)
{
    r[2] = c.second;
    r[3] = c.minute;
    r[4] = c.hour;
    r[5] = c.weekday;
    r[6] = c.day;
    r[7] = c.month;
    r[8] = c.year;
}

void BuildSetClock(Report& r, const ClockRecord& clock)
{
    Header(r, cmdSetClock);
    PutClock(r, clock);
}

void BuildEraseLog(Report& r) { Header(r, cmdEraseLog); }
void BuildApplyNetwork(Report& r) { Header(r, cmdApplyNetwork); }

std::int32_t ReplyValue(const Report& r) { return static_cast<std::int32_t>(GetU32(r, 2)); }

ClockRecord ReplyClock(const Report& r) { return ClockRecord{r[2], r[3], r[4], r[5], r[6], r[7], r[8]}; }

}  // namespace limer
