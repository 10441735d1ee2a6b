// The 10-byte command report exchanged with the instrument, and the builders
// that fill it. Each builder writes byte 0, byte 1 and exactly its own payload
// bytes; every other byte keeps what the last exchange left in the buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace limer {

inline constexpr std::size_t kReportSize = 10;
using Report = std::array<std::uint8_t, kReportSize>;
static_assert(sizeof(Report) == 10, "a command report is exactly 10 bytes");

enum Command : std::uint8_t {
    cmdWriteOpen = 3,
    cmdWriteClose = 4,
    cmdReadParam = 5,
    cmdWriteParam = 6,
    cmdReadClock = 7,
    cmdSetClock = 8,
    cmdEraseLog = 9,
    cmdApplyNetwork = 10,
};

// Seconds, minutes, hours, weekday (1 = Monday .. 7 = Sunday), day, month,
// year of the century: report bytes 2..8 of cmdSetClock and of the reply to
// cmdReadClock.
struct ClockRecord {
    std::uint8_t second = 0;
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t weekday = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;
    friend bool operator==(const ClockRecord&, const ClockRecord&) = default;
};

void BuildWriteOpen(Report& r, std::uint32_t openGuard);
void BuildWriteClose(Report& r, std::uint32_t closeGuard);
void BuildReadParam(Report& r, std::uint16_t param);
void BuildWriteParam(Report& r, std::uint16_t param, std::int32_t value);
void BuildReadClock(Report& r);
void BuildSetClock(Report& r, const ClockRecord& clock);
void BuildEraseLog(Report& r);
void BuildApplyNetwork(Report& r);

// Little-endian field access shared by the builders, the replies and the
// simulated instrument.
std::uint16_t GetU16(const Report& r, std::size_t at);
std::uint32_t GetU32(const Report& r, std::size_t at);
void PutU16(Report& r, std::size_t at, std::uint16_t v);
void PutU32(Report& r, std::size_t at, std::uint32_t v);

// The value of a cmdReadParam reply (bytes 2..5, two's complement).
std::int32_t ReplyValue(const Report& r);
// The clock record of a cmdReadClock reply (bytes 2..8).
ClockRecord ReplyClock(const Report& r);
void PutClock(Report& r, const ClockRecord& clock);

}  // namespace limer
