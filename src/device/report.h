// The 10-byte command report exchanged with the instrument: every command's
// layout declared once (its code, the fields its request carries, the fields
// of its reply that are used), and the builders and readers that use it.
// Each builder writes the report ID, the code and exactly its request's
// fields; every other byte keeps what the last exchange left in the buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

// A field of a report: its first byte and its width; a field wider than a
// byte is little-endian, lowest byte first.
struct ReportField {
    std::uint8_t at;
    std::uint8_t width;
    friend constexpr bool operator==(ReportField, ReportField) = default;
};

// Every report starts with these two.
inline constexpr ReportField kReportId{0, 1};  // always 0: the instrument's reports are unnumbered
inline constexpr ReportField kCommandCode{1, 1};

// Seconds, minutes, hours, weekday (1 = Monday .. 7 = Sunday), day, month,
// year of the century: the payload of cmdSetClock and of the reply to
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

// ---- The layouts --------------------------------------------------------

namespace wire {

struct ClockFields {
    static constexpr ReportField second{2, 1}, minute{3, 1}, hour{4, 1}, weekday{5, 1}, day{6, 1}, month{7, 1},
        year{8, 1};
    static constexpr std::array<ReportField, 7> all{second, minute, hour, weekday, day, month, year};
};

struct WriteOpen {
    static constexpr Command code = cmdWriteOpen;
    static constexpr ReportField guard{2, 4};
    static constexpr std::array<ReportField, 1> request{guard};
    static constexpr std::array<ReportField, 0> reply{};
};

struct WriteClose {
    static constexpr Command code = cmdWriteClose;
    static constexpr ReportField guard{2, 4};
    static constexpr std::array<ReportField, 1> request{guard};
    static constexpr std::array<ReportField, 0> reply{};
};

struct ReadParam {
    static constexpr Command code = cmdReadParam;
    static constexpr ReportField param{2, 2};
    static constexpr ReportField value{2, 4};  // of the reply: the parameter's raw value
    static constexpr std::array<ReportField, 1> request{param};
    static constexpr std::array<ReportField, 1> reply{value};
};

struct WriteParam {
    static constexpr Command code = cmdWriteParam;
    static constexpr ReportField param{2, 2};
    static constexpr ReportField value{4, 4};
    static constexpr std::array<ReportField, 2> request{param, value};
    static constexpr std::array<ReportField, 0> reply{};
};

struct ReadClock {
    static constexpr Command code = cmdReadClock;
    static constexpr std::array<ReportField, 0> request{};
    static constexpr std::array<ReportField, 7> reply = ClockFields::all;
};

struct SetClock {
    static constexpr Command code = cmdSetClock;
    static constexpr std::array<ReportField, 7> request = ClockFields::all;
    static constexpr std::array<ReportField, 0> reply{};
};

struct EraseLog {
    static constexpr Command code = cmdEraseLog;
    static constexpr std::array<ReportField, 0> request{};
    static constexpr std::array<ReportField, 0> reply{};
};

struct ApplyNetwork {
    static constexpr Command code = cmdApplyNetwork;
    static constexpr std::array<ReportField, 0> request{};
    static constexpr std::array<ReportField, 0> reply{};
};

}  // namespace wire

// A command's layout, for whoever handles reports whatever their command
// (the report trace, the simulated instrument, tests).
struct CommandLayout {
    Command code;
    std::span<const ReportField> request;
    std::span<const ReportField> reply;
};
std::span<const CommandLayout> CommandLayouts();
// nullptr for a code no command has.
const CommandLayout* LayoutOf(std::uint8_t code);

// ---- Fields ---------------------------------------------------------------

std::uint32_t Get(const Report& r, ReportField field);
void Put(Report& r, ReportField field, std::uint32_t value);
inline Command CommandOf(const Report& r) { return static_cast<Command>(r[kCommandCode.at]); }

// What travels of a report read from the instrument: hidapi hands an
// unnumbered input report over without its report ID.
inline std::span<std::uint8_t> AfterReportId(Report& r) { return std::span(r).subspan(kReportId.width); }
inline std::span<const std::uint8_t> AfterReportId(const Report& r) { return std::span(r).subspan(kReportId.width); }

// ---- Builders and replies -------------------------------------------------

void BuildWriteOpen(Report& r, std::uint32_t openGuard);
void BuildWriteClose(Report& r, std::uint32_t closeGuard);
void BuildReadParam(Report& r, std::uint16_t param);
void BuildWriteParam(Report& r, std::uint16_t param, std::int32_t value);
void BuildReadClock(Report& r);
void BuildSetClock(Report& r, const ClockRecord& clock);
void BuildEraseLog(Report& r);
void BuildApplyNetwork(Report& r);

// The value of a cmdReadParam reply (two's complement).
std::int32_t ReplyValue(const Report& r);
// The clock record of a cmdReadClock reply, or of a cmdSetClock request.
ClockRecord ReplyClock(const Report& r);
void PutClock(Report& r, const ClockRecord& clock);

// Raw little-endian access at a byte offset, for tests that check the bytes
// against the layouts independently of them.
std::uint16_t GetU16(const Report& r, std::size_t at);
std::uint32_t GetU32(const Report& r, std::size_t at);
void PutU16(Report& r, std::size_t at, std::uint16_t v);
void PutU32(Report& r, std::size_t at, std::uint32_t v);

}  // namespace limer
