/*
 * Tests the request builders and reply readers of the 10-byte report, the command layout table,
 * series decoding from serial numbers, the packed date-time constant, the factory defaults and the
 * parameter map. Builders run over buffers prefilled with a marker byte, so any byte a builder
 * leaves alone keeps the marker. The layout table is checked two ways: against what the builders
 * actually write, and for fields that overlap or leave the payload. Replies are decoded from fixed
 * byte arrays whose values are known.
 */
#include <gtest/gtest.h>

#include <bitset>

#include "device/packed_datetime.h"
#include "device/params.h"
#include "device/report.h"
#include "device/series.h"

namespace limer {
namespace {

// Returns a report with every byte set to b, used as a background that shows which bytes a builder
// wrote.
Report Filled(std::uint8_t b)
{
    Report r;
    r.fill(b);
    return r;
}

TEST(ReportBuilders, WriteOnlyTheirOwnBytes)
{
    struct Case {
        const char* name;
        void (*build)(Report&);
        Report expected;  // built over a buffer of 0xAA
    };
    // In the first case, parameter 45 goes into bytes 2 and 3 as 0x2D 0x00, low byte first, and -2
    // goes into bytes 4 to 7 as FE FF FF FF in two's complement; bytes 8 and 9 keep the 0xAA
    // background.
    const Case cases[] = {
        {"write param 45 = -2",
         [](Report& r) { BuildWriteParam(r, 45, -2); },
         {0, 6, 0x2D, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA}},
        {"read param 34", [](Report& r) { BuildReadParam(r, 34); }, {0, 5, 34, 0, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"read param 0x1234",
         [](Report& r) { BuildReadParam(r, 0x1234); },
         {0, 5, 0x34, 0x12, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"set clock Sunday 2023-01-01 12:34:56",
         [](Report& r) {
             // The seven record fields come out in bytes 2 to 8 in the order they are given here,
             // and byte 9 is left as it was.
             BuildSetClock(r, ClockRecord{56, 34, 12, 7, 1, 1, 23});
         },
         {0, 8, 56, 34, 12, 7, 1, 1, 23, 0xAA}},
        {"write open",
         [](Report& r) { BuildWriteOpen(r, 0x11223344); },
         {0, 3, 0x44, 0x33, 0x22, 0x11, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"write close",
         [](Report& r) { BuildWriteClose(r, 0xA1B2C3D4); },
         {0, 4, 0xD4, 0xC3, 0xB2, 0xA1, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"read clock", [](Report& r) { BuildReadClock(r); }, {0, 7, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"erase log", [](Report& r) { BuildEraseLog(r); }, {0, 9, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"apply network",
         [](Report& r) { BuildApplyNetwork(r); },
         {0, 10, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
    };
    // Each case starts from a fresh 0xAA buffer, so no case inherits bytes from the one before.
    for (const Case& c : cases) {
        Report r = Filled(0xAA);
        c.build(r);
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

// Each builder writes the report ID, the code and exactly the fields its
// command's layout declares: built over two different buffers, those bytes
// come out the same, and every other byte is what the buffer held.
TEST(ReportLayouts, BuildersWriteExactlyTheDeclaredFields)
{
    struct Case {
        Command code;
        void (*build)(Report&);
    };
    const Case cases[] = {
        {cmdWriteOpen, [](Report& r) { BuildWriteOpen(r, 0x01020304); }},
        {cmdWriteClose, [](Report& r) { BuildWriteClose(r, 0xFFFFFFFF); }},
        {cmdReadParam, [](Report& r) { BuildReadParam(r, 0xFFFF); }},
        {cmdWriteParam, [](Report& r) { BuildWriteParam(r, 0x0102, -1); }},
        {cmdReadClock, [](Report& r) { BuildReadClock(r); }},
        {cmdSetClock,
         [](Report& r) {
             BuildSetClock(r, ClockRecord{0, 0, 0, 0, 0, 0, 0});
         }},
        {cmdEraseLog, [](Report& r) { BuildEraseLog(r); }},
        {cmdApplyNetwork, [](Report& r) { BuildApplyNetwork(r); }},
    };
    // The case count must match the layout table, so a command added to the table fails here until
    // it gets a case.
    EXPECT_EQ(std::size(cases), CommandLayouts().size()) << "a command without a case here";
    for (const Case& c : cases) {
        const CommandLayout* layout = LayoutOf(c.code);
        ASSERT_NE(layout, nullptr) << int{c.code};
        // Marks byte 0 and byte 1 for the ID and the code, then every byte covered by the request
        // fields.
        std::bitset<kReportSize> declared;
        for (ReportField f : {kReportId, kCommandCode})
            declared.set(f.at);
        for (ReportField f : layout->request)
            for (std::size_t i = 0; i < f.width; ++i)
                declared.set(f.at + i);

        // 0xAA and 0x55 differ in every bit. A declared byte comes out equal in both buffers only
        // if the builder wrote it, and any other byte must still hold its own background.
        Report a = Filled(0xAA);
        Report b = Filled(0x55);
        c.build(a);
        c.build(b);
        EXPECT_EQ(CommandOf(a), c.code);
        EXPECT_EQ(a[0], 0);
        for (std::size_t i = 0; i < kReportSize; ++i) {
            if (declared.test(i)) {
                EXPECT_EQ(a[i], b[i]) << "command " << int{c.code} << " byte " << i << " left as it was";
            } else {
                EXPECT_EQ(a[i], 0xAA) << "command " << int{c.code} << " byte " << i << " written";
                EXPECT_EQ(b[i], 0x55) << "command " << int{c.code} << " byte " << i << " written";
            }
        }
    }
}

// The fields of a layout lie in the payload, side by side, none over another.
TEST(ReportLayouts, FieldsLieInThePayloadWithoutOverlap)
{
    for (const CommandLayout& layout : CommandLayouts()) {
        // Request and reply fields are checked separately, because only fields within one
        // direction must not overlap.
        for (std::span<const ReportField> fields : {layout.request, layout.reply}) {
            std::bitset<kReportSize> used;
            for (ReportField f : fields) {
                EXPECT_GE(f.at, kCommandCode.at + kCommandCode.width) << int{layout.code};
                EXPECT_LE(f.at + f.width, kReportSize) << int{layout.code};
                // The upper bound is clamped so that a field failing the check above cannot push
                // the bitset index past kReportSize, where bitset::test would throw.
                for (std::size_t i = f.at; i < std::min<std::size_t>(f.at + f.width, kReportSize); ++i) {
                    EXPECT_FALSE(used.test(i)) << "command " << int{layout.code} << " byte " << i << " twice";
                    used.set(i);
                }
            }
        }
    }
    // Codes just outside the commands listed above have no layout.
    EXPECT_EQ(LayoutOf(0), nullptr);
    EXPECT_EQ(LayoutOf(11), nullptr);
}

TEST(ReportReplies, ValueIsTwosComplementLittleEndian)
{
    const struct {
        std::array<std::uint8_t, 4> bytes;
        std::int32_t value;
    } cases[] = {
        {{0x10, 0x27, 0x00, 0x00}, 10000},
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0x00, 0x00, 0x00, 0x80}, INT32_MIN},
        {{0xFF, 0xFF, 0xFF, 0x7F}, INT32_MAX},
    };
    for (const auto& c : cases) {
        Report r{};
        // The value sits in bytes 2 to 5, low byte first. For example, 10 27 00 00 is 0x2710,
        // which is 10000, and 00 00 00 80 sets only the sign bit, which gives INT32_MIN.
        std::copy(c.bytes.begin(), c.bytes.end(), r.begin() + 2);
        EXPECT_EQ(ReplyValue(r), c.value);
    }
}

TEST(ReportReplies, ClockRecordFromBytesTwoToEight)
{
    // Byte 9, 0xEE, is outside the record and must be ignored.
    const Report r{0, 7, 5, 6, 7, 3, 25, 12, 25, 0xEE};
    EXPECT_EQ(ReplyClock(r), (ClockRecord{5, 6, 7, 3, 25, 12, 25}));
}

TEST(Series, FromSerialNumber)
{
    // The first character fills the high four bits and the second the low four. 0-9 and A-F count
    // by digit value, and a missing second character counts as 0, so "5" gives 0x50. Other
    // characters count by their code: "2a" gives 0x20|0x61, which is 97. Here Ж counts as '?', so
    // the result can exceed 255.
    const struct {
        std::u32string serial;
        std::uint16_t series;
    } cases[] = {
        {U"18ABCDEF", 24},
        {U"17", 23},
        {U"24", 36},
        {U"1A", 26},
        {U"2a", 97},
        {U"5", 80},
        {U"", 0},
        {U"FF", 255},
        {U"\u0416"
         U"1",
         '?' << 4 | 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeriesFromSerial(c.serial), c.series) << "serial of length " << c.serial.size();
}

TEST(Series, AbilitiesComeWithTheSeries)
{
    // WiFi and critical levels go together and start at series 24; None holds for every series
    // listed.
    const struct {
        std::uint16_t series;
        bool wifiAndLevels;
    } cases[] = {{0, false}, {23, false}, {24, true}, {42, true}, {0xFFFF, true}};
    for (const auto& c : cases) {
        EXPECT_TRUE(HasAbility(c.series, Ability::None)) << c.series;
        EXPECT_EQ(HasAbility(c.series, Ability::WiFi), c.wifiAndLevels) << c.series;
        EXPECT_EQ(HasAbility(c.series, Ability::CriticalLevels), c.wifiAndLevels) << c.series;
    }
}

TEST(PackedDateTime, LoggerFixedValue)
{
    // The logger's fixed constant must equal the packing of these six fields.
    EXPECT_EQ(PackDateTime(22, 12, 30, 22, 20, 57), 1530750265);
    EXPECT_EQ(PackDateTime(22, 12, 30, 22, 20, 57), kLogDateTimeValue);
}

TEST(FactoryDefaults, OnlyCalibrationAndLevelsHaveEntries)
{
    FactoryDefaults d;
    d.LoadFactoryDefaults();
    const std::int32_t init[] = {0,    1,    1, -3965, 1,  0,    -3, 3000, 2,   995,  5000, -20468, 367,
                                 -159, 1000, 8, -150,  50, 1700, 2,  90,   -10, 7000, 2,    100,    0};
    // Parameters 0 to 25 must match init index by index.
    for (std::uint16_t n = 0; n <= 25; ++n)
        EXPECT_EQ(d.get(n), init[n]) << "parameter " << n;
    EXPECT_EQ(d.get(26), 100);
    EXPECT_EQ(d.get(27), 0);
    EXPECT_EQ(d.get(35), -300);
    EXPECT_EQ(d.get(36), 600);
    EXPECT_EQ(d.get(37), 0);
    EXPECT_EQ(d.get(38), 1000);
    // Parameters outside the default table must report no value rather than zero.
    for (const int n : {28, 30, 31, 34, 40, 45, 46, 82, 200})
        EXPECT_FALSE(d.get(static_cast<std::uint16_t>(n)).has_value()) << "parameter " << n;
}

TEST(ParameterMap, FindsBlocks)
{
    // Looking up 65 yields the entry numbered paramPassw, while 29 and 41 lie in no entry.
    ASSERT_NE(FindParam(65), nullptr);
    EXPECT_EQ(FindParam(65)->number, paramPassw);
    ASSERT_NE(FindParam(paramTempOffset), nullptr);
    EXPECT_EQ(FindParam(paramTempOffset)->count, 1);
    EXPECT_EQ(FindParam(29), nullptr);
    EXPECT_EQ(FindParam(41), nullptr);
}

}  // namespace
}  // namespace limer
