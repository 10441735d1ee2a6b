/*
 * Builds and reads the 10-byte command reports from the per-command layouts in wire. Each builder
 * writes byte 0 as 0 and byte 1 as the command code, then writes its request fields through Put;
 * every other byte keeps whatever the caller's buffer held. Get and Put move little-endian values
 * of a field's width. kLayouts gathers each command's code and its request and reply fields, so
 * LayoutOf can serve code that handles reports of any command.
 */
#include "device/report.h"

namespace limer {

namespace {

// The spans point into each layout's static constexpr arrays, so they stay valid for the whole
// program.
template <class Layout>
constexpr CommandLayout Declared()
{
    return {Layout::code, Layout::request, Layout::reply};
}

// One entry per Command enumerator; LayoutOf returns the first entry whose code matches.
constexpr CommandLayout kLayouts[] = {
    Declared<wire::WriteOpen>(),  Declared<wire::WriteClose>(),   Declared<wire::ReadParam>(),
    Declared<wire::WriteParam>(), Declared<wire::ReadClock>(),    Declared<wire::SetClock>(),
    Declared<wire::EraseLog>(),   Declared<wire::ApplyNetwork>(),
};

template <class Layout>
void Header(Report& r)
{
    // The report ID byte is always 0, as the instrument's reports are unnumbered.
    Put(r, kReportId, 0);
    Put(r, kCommandCode, Layout::code);
}

}  // namespace

std::span<const CommandLayout> CommandLayouts() { return kLayouts; }

const CommandLayout* LayoutOf(std::uint8_t code)
{
    for (const CommandLayout& layout : kLayouts)
        if (layout.code == code)
            return &layout;
    return nullptr;
}

// Byte at + i supplies bits 8*i and up. For example, field {2, 2} with r[2] = 0x34 and r[3] = 0x12
// gives 0x1234.
std::uint32_t Get(const Report& r, ReportField field)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < field.width; ++i)
        value |= static_cast<std::uint32_t>(r[field.at + i]) << (8 * i);
    return value;
}

// Only the low width bytes of value are written. Putting 0x1234 into a one-byte field writes 0x34
// and drops 0x12.
void Put(Report& r, ReportField field, std::uint32_t value)
{
    for (std::size_t i = 0; i < field.width; ++i)
        r[field.at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

void BuildWriteOpen(Report& r, std::uint32_t openGuard)
{
    Header<wire::WriteOpen>(r);
    Put(r, wire::WriteOpen::guard, openGuard);
}

void BuildWriteClose(Report& r, std::uint32_t closeGuard)
{
    Header<wire::WriteClose>(r);
    Put(r, wire::WriteClose::guard, closeGuard);
}

void BuildReadParam(Report& r, std::uint16_t param)
{
    Header<wire::ReadParam>(r);
    Put(r, wire::ReadParam::param, param);
}

void BuildWriteParam(Report& r, std::uint16_t param, std::int32_t value)
{
    Header<wire::WriteParam>(r);
    Put(r, wire::WriteParam::param, param);
    // A negative value goes out in two's complement: -3 becomes 0xFFFFFFFD, stored as FD FF FF FF
    // in bytes 4..7.
    Put(r, wire::WriteParam::value, static_cast<std::uint32_t>(value));
}

void BuildReadClock(Report& r) { Header<wire::ReadClock>(r); }

void PutClock(Report& r, const ClockRecord& c)
{
    using F = wire::ClockFields;
    Put(r, F::second, c.second);
    Put(r, F::minute, c.minute);
    Put(r, F::hour, c.hour);
    Put(r, F::weekday, c.weekday);
    Put(r, F::day, c.day);
    Put(r, F::month, c.month);
    Put(r, F::year, c.year);
}

void BuildSetClock(Report& r, const ClockRecord& clock)
{
    Header<wire::SetClock>(r);
    PutClock(r, clock);
}

void BuildEraseLog(Report& r) { Header<wire::EraseLog>(r); }
void BuildApplyNetwork(Report& r) { Header<wire::ApplyNetwork>(r); }

// The reply's value field starts at byte 2, where the request's parameter number sat, and is 4
// bytes wide. Casting back to signed restores negative values.
std::int32_t ReplyValue(const Report& r) { return static_cast<std::int32_t>(Get(r, wire::ReadParam::value)); }

ClockRecord ReplyClock(const Report& r)
{
    using F = wire::ClockFields;
    // Each clock field is one byte wide, so the narrowing loses nothing.
    auto byte = [&r](ReportField f) { return static_cast<std::uint8_t>(Get(r, f)); };
    return ClockRecord{byte(F::second), byte(F::minute), byte(F::hour), byte(F::weekday),
                       byte(F::day),    byte(F::month),  byte(F::year)};
}

std::uint16_t GetU16(const Report& r, std::size_t at)
{
    // The offset is narrowed to a byte, which is enough for a 10-byte report.
    return static_cast<std::uint16_t>(Get(r, {static_cast<std::uint8_t>(at), 2}));
}
std::uint32_t GetU32(const Report& r, std::size_t at) { return Get(r, {static_cast<std::uint8_t>(at), 4}); }
void PutU16(Report& r, std::size_t at, std::uint16_t v) { Put(r, {static_cast<std::uint8_t>(at), 2}, v); }
void PutU32(Report& r, std::size_t at, std::uint32_t v) { Put(r, {static_cast<std::uint8_t>(at), 4}, v); }

}  // namespace limer
