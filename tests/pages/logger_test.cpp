/*
 * Tests the logger page's operations against a simulated instrument: saving the interval, channel
 * flags, critical levels and clock; reading them back with plausibility checks and retries;
 * filling factory defaults; and erasing the log memory. Operator input is kept in a LogPageInput,
 * turned into SettingValues by Values and handed to SaveLogSettings through Save. Results come
 * back as an OpResult or LogReadOutcome, and Entry, Flag and Shown pick single settings out of
 * them. The instrument's journal, reduced to byte lists by Requests, pins down the order of
 * requests on the wire.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "device/link.h"
#include "device/params.h"
#include "device/sim_instrument.h"
#include "page_values.h"
#include "pages/logger.h"
#include "sent_reports.h"

namespace limer::pages {

namespace {

// Each report the instrument received, in arrival order, as the byte list Meaningful gives for it.
std::vector<Bytes> Requests(const SimInstrument& inst)
{
    std::vector<Bytes> out;
    for (const Report& r : inst.received())
        out.push_back(Meaningful(r));
    return out;
}

// Expected log lines: each text paired with true, as every log line compared in these tests is.
std::vector<LogLine> Stamped(std::vector<std::string> texts)
{
    std::vector<LogLine> lines;
    for (auto& t : texts)
        lines.push_back({std::move(t), true});
    return lines;
}

using S = SettingId;

// The page as the operator left it: the list entry, the check boxes, the
// levels as typed, and the date and time of the pickers.
struct LogPageInput {
    int intervalIndex = 0;
    bool temperature = false;
    bool humidity = false;
    bool pressure = false;
    std::string tLimitMin, tLimitMax, rhLimitMin, rhLimitMax;
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

// One entry per control of the page; the levels stay as typed text, so their conversion and range
// checks happen inside the save under test.
SettingValues Values(const LogPageInput& in, char32_t separator)
{
    return {
        {S::LogInterval, Choice{in.intervalIndex}},
        {S::LogTemperature, in.temperature},
        {S::LogHumidity, in.humidity},
        {S::LogPressure, in.pressure},
        {S::TLimitMin, Typed(in.tLimitMin, separator)},
        {S::TLimitMax, Typed(in.tLimitMax, separator)},
        {S::RHLimitMin, Typed(in.rhLimitMin, separator)},
        {S::RHLimitMax, Typed(in.rhLimitMax, separator)},
        {S::Clock, ClockDateTime{in.year, in.month, in.day, in.hour, in.minute, in.second}},
    };
}

OpResult Save(DeviceLink& link, const LogPageInput& in, char32_t separator)
{
    return SaveLogSettings(link, Values(in, separator));
}

std::optional<int> Entry(const OpResult& r, SettingId setting)
{
    // std::get throws if the setting holds another alternative, so a value of the wrong kind fails
    // the test; an absent setting gives nullopt.
    const auto value = ValueOf(r, setting);
    return value ? std::optional<int>(std::get<Choice>(*value).entry) : std::nullopt;
}

std::optional<bool> Flag(const OpResult& r, SettingId setting)
{
    const auto value = ValueOf(r, setting);
    return value ? std::optional<bool>(std::get<bool>(*value)) : std::nullopt;
}

// A number handed back, as its field shows it.
std::optional<std::string> Shown(const OpResult& r, SettingId setting, char32_t separator)
{
    const auto value = ValueOf(r, setting);
    if (!value)
        return std::nullopt;
    // Formats the raw value with the setting's own scale, so a raw -300 for the temperature
    // minimum comes out as "-30".
    return RawToSettingText(SettingOf(setting), std::get<RawValue>(*value).raw(), separator);
}

class LoggerPage : public ::testing::Test {
protected:
    void SetUp() override { link.setHandle(transport.open(transport.add(inst), nullptr)); }

    // Sunday 1 January 2023, 12:34:56; every field valid.
    LogPageInput Valid() const
    {
        LogPageInput in;
        // List entry 10 goes out as interval code 12, the value written to parameter 30.
        in.intervalIndex = 10;
        in.temperature = in.humidity = in.pressure = true;
        in.tLimitMin = "-30";
        in.tLimitMax = "60";
        in.rhLimitMin = "0";
        in.rhLimitMax = "100";
        in.year = 2023, in.month = 1, in.day = 1;
        in.hour = 12, in.minute = 34, in.second = 56;
        return in;
    }

    SimTransport transport;
    std::shared_ptr<SimInstrument> inst = std::make_shared<SimInstrument>();
    DeviceLink link;
};

TEST(LoggerDefaults, ShowFactoryLevelsAndPageDefaults)
{
    FactoryDefaults defaults;
    defaults.LoadFactoryDefaults();
    // Defaults come from the factory set alone, without any instrument.
    const OpResult r = FillLogDefaults(defaults);
    EXPECT_EQ(Entry(r, S::LogInterval), 0);
    EXPECT_EQ(Flag(r, S::LogTemperature), true);
    EXPECT_EQ(Flag(r, S::LogHumidity), true);
    EXPECT_EQ(Flag(r, S::LogPressure), false);
    EXPECT_EQ(Shown(r, S::TLimitMin, U','), "-30");
    EXPECT_EQ(Shown(r, S::TLimitMax, U','), "60");
    EXPECT_EQ(Shown(r, S::RHLimitMin, U','), "0");
    EXPECT_EQ(Shown(r, S::RHLimitMax, U','), "100");
    EXPECT_FALSE(ValueOf(r, S::Clock));  // the pickers are left as they are
    // Filling defaults logs nothing.
    EXPECT_TRUE(r.log.empty());
}

TEST_F(LoggerPage, SaveSendsClockThenOneWriteSequence)
{
    // The first byte of each record gives its kind, as the table shows: 8 the clock, 3 and 4 the
    // guards, 6 a write (parameter, a zero byte, then the 32-bit value low byte first), 5 a read.
    // The clock goes out before the open guard, and the eight reads follow the close.
    const OpResult r = Save(link, Valid(), U'.');
    // clang-format off
    const std::vector<Bytes> expected = {
        {8, 56, 34, 12, 7, 1, 1, 23},                      // Sunday is 7
        {3, 0x01, 0x52, 0x4D, 0x4C},                       // open guard
        {6, 28, 0, 1, 0, 0, 0},
        {6, 30, 0, 12, 0, 0, 0},                           // "24 часа"
        {6, 31, 0, 7, 0, 0, 0},
        {6, 35, 0, 0xD4, 0xFE, 0xFF, 0xFF},                // -300
        {6, 36, 0, 0x58, 0x02, 0, 0},                      // 600
        {6, 37, 0, 0, 0, 0, 0},
        {6, 38, 0, 0xE8, 0x03, 0, 0},                      // 1000
        {6, 40, 0, 0x39, 0x65, 0x3D, 0x5B},                // 30.12.22 22:20:57
        {4, 0xFE, 0x52, 0x4D, 0x4C},                       // close guard
        {5, 28, 0}, {5, 30, 0}, {5, 31, 0}, {5, 35, 0},    // each value read back
        {5, 36, 0}, {5, 37, 0}, {5, 38, 0}, {5, 40, 0},
    };
    // clang-format on
    EXPECT_EQ(Requests(*inst), expected);
    EXPECT_EQ(r.log, Stamped({"Запись настроек для регистратора данных успешно выполнена"}));
    EXPECT_EQ(inst->param(paramTLimitMin), -300);
    // List entry 10 was stored as code 12.
    EXPECT_EQ(inst->param(paramLogInterval), 12);
}

TEST_F(LoggerPage, ClockRecordOfTheSave)
{
    struct Case {
        int year, month, day;
        // The last four bytes of the clock record: weekday (Monday 1 to Sunday 7 in these cases),
        // day, month and year of century.
        Bytes weekdayDayMonthYear;
        // clang-format off
    } cases[] = {
        {2023, 1, 1, {7, 1, 1, 23}},    // Sunday
        {2023, 1, 2, {1, 2, 1, 23}},    // Monday
        {2099, 12, 31, {4, 31, 12, 99}},
        {2100, 1, 1, {5, 1, 1, 0}},
        {2024, 2, 29, {4, 29, 2, 24}},
    };
    // clang-format on
    for (const Case& c : cases) {
        inst->clearJournal();
        // Reset first so the check below sees only what this save writes.
        inst->setParam(paramLogDateTime, 0);
        LogPageInput in = Valid();
        in.year = c.year, in.month = c.month, in.day = c.day;
        in.hour = 23, in.minute = 5, in.second = 9;
        Save(link, in, U'.');
        // The packed date-time is fixed, whatever the pickers show.
        EXPECT_EQ(inst->param(paramLogDateTime), 1530750265) << c.year;
        const auto sent = inst->received();
        ASSERT_FALSE(sent.empty());
        // The clock record begins with 8, then seconds 9, minutes 5, hours 23 for 23:05:09.
        Bytes expected = {8, 9, 5, 23};
        expected.insert(expected.end(), c.weekdayDayMonthYear.begin(), c.weekdayDayMonthYear.end());
        EXPECT_EQ(Meaningful(sent.front()), expected) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(LoggerPage, YearOfCenturyRoundTripsThroughTheInstrumentClock)
{
    struct Case {
        int savedYear, readYear;
    } cases[] = {{2099, 2099}, {2100, 2000}};
    for (const Case& c : cases) {
        LogPageInput in = Valid();
        in.year = c.savedYear, in.month = 12, in.day = 31, in.hour = 12, in.minute = 0, in.second = 0;
        Save(link, in, U'.');
        // Series 24, first attempt; the clock reaches the pickers only when the read completes.
        const LogReadOutcome out = ReadLogSettings(link, 24, 1);
        ASSERT_EQ(out.status, kOpComplete);
        ASSERT_TRUE(out.clock);
        EXPECT_EQ(out.clock->year, c.readYear);
        EXPECT_EQ(out.clock->month, 12);
        EXPECT_EQ(out.clock->day, 31);
    }
}

TEST_F(LoggerPage, SaveRefusesAtTheFirstFailingCheckAndSendsNothing)
{
    const std::string channels = "Ошибка! необходимо выбрать хотя бы один измеряемый параметр для сохранения в память";
    const std::string tMin = "ОШИБКА! Минимальный критический уровень для температуры задан неправильно";
    const std::string tMax = "ОШИБКА! Максимальный критический уровень для температуры задан неправильно";
    const std::string rhMin = "ОШИБКА! Минимальный критический уровень для влажности задан неправильно";
    const std::string rhMax = "ОШИБКА! Максимальный критический уровень для влажности задан неправильно";
    const std::string tOrder = "ОШИБКА! Критические уровни для температуры заданы неправильно";
    const std::string rhOrder = "ОШИБКА! Критические уровни для влажности заданы неправильно";
    // Each case changes a Valid input; the expected message is that of the first failing check, in
    // the order channels, then the four level ranges in turn, then the two orders of minimum and
    // maximum.
    struct Case {
        const char* what;
        void (*change)(LogPageInput&);
        std::string message;
        // clang-format off
    } cases[] = {
        {"no channel, a level empty", [](LogPageInput& in) {
             // No channel together with an empty level gives the channel message, so the channel
             // check runs before any level is converted.
             in.temperature = in.humidity = in.pressure = false;
             in.tLimitMin = "";
         }, channels},
        {"tmin 60.1", [](LogPageInput& in) { in.tLimitMin = "60.1"; }, tMin},
        {"tmin -60.1", [](LogPageInput& in) { in.tLimitMin = "-60.1"; }, tMin},
        {"tmin beyond 32 bits", [](LogPageInput& in) { in.tLimitMin = "-999999999999"; }, tMin},
        {"tmax 60.1", [](LogPageInput& in) { in.tLimitMax = "60.1"; }, tMax},
        {"rhmin -100.1", [](LogPageInput& in) { in.rhLimitMin = "-100.1"; }, rhMin},
        {"rhmax 100.1", [](LogPageInput& in) { in.rhLimitMax = "100.1"; }, rhMax},
        {"t order", [](LogPageInput& in) { in.tLimitMin = "10"; in.tLimitMax = "9.9"; }, tOrder},
        {"rh order", [](LogPageInput& in) { in.rhLimitMin = "50"; in.rhLimitMax = "40"; }, rhOrder},
        {"range before order", [](LogPageInput& in) {
             // The temperature order is wrong as well, but every range check runs before any order
             // check.
             in.tLimitMin = "10"; in.tLimitMax = "5"; in.rhLimitMax = "101";
         }, rhMax},
        {"every level wrong", [](LogPageInput& in) {
             // All four ranges fail and only the first, the temperature minimum, is reported.
             in.tLimitMin = "70"; in.tLimitMax = "-70"; in.rhLimitMin = "200"; in.rhLimitMax = "-200";
         }, tMin},
    };
    // clang-format on
    for (const Case& c : cases) {
        inst->clearJournal();
        LogPageInput in = Valid();
        c.change(in);
        const OpResult r = Save(link, in, U'.');
        // A refusal is a log line and not an error box, and nothing reaches the instrument.
        EXPECT_EQ(r.log, Stamped({c.message})) << c.what;
        EXPECT_FALSE(r.errorBox) << c.what;
        EXPECT_TRUE(inst->received().empty()) << c.what;
    }
}

TEST_F(LoggerPage, ALevelThatIsNoNumberStopsBeforeTheRangeChecks)
{
    LogPageInput in = Valid();
    in.tLimitMin = "61";  // out of range, but the conversion of the next field fails first
    in.tLimitMax = "1-2";
    const OpResult r = Save(link, in, U'.');
    // All four levels are converted before any range check, and a conversion failure goes to the
    // error box with the log left empty.
    EXPECT_EQ(r.errorBox, "'1-2' is not a valid floating point value");
    EXPECT_TRUE(r.log.empty());
    EXPECT_TRUE(inst->received().empty());
}

TEST_F(LoggerPage, SaveAcceptsTheEdgesOfTheRanges)
{
    struct Case {
        const char *tMin, *tMax, *rhMin, *rhMax;
        std::int32_t raw[4];
        // clang-format off
    } cases[] = {
        {"-60", "60", "-100", "100", {-600, 600, -1000, 1000}},
        {"60", "60", "0", "0", {600, 600, 0, 0}},
        {"2,25", "2,75", "-2,25", "0,05", {22, 28, -22, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        LogPageInput in = Valid();
        in.tLimitMin = c.tMin, in.tLimitMax = c.tMax, in.rhLimitMin = c.rhMin, in.rhLimitMax = c.rhMax;
        // With a comma separator "2,25" scales to 22.5 and rounds half to even to 22, "2,75" to
        // 28, and "0,05" to 0.5 and so to 0; equal minimum and maximum, as 60 and 60, pass the
        // order check.
        const OpResult r = Save(link, in, U',');
        EXPECT_EQ(r.log, Stamped({"Запись настроек для регистратора данных успешно выполнена"})) << c.tMin;
        EXPECT_EQ(inst->param(paramTLimitMin), c.raw[0]);
        EXPECT_EQ(inst->param(paramTLimitMax), c.raw[1]);
        EXPECT_EQ(inst->param(paramRHLimitMin), c.raw[2]);
        EXPECT_EQ(inst->param(paramRHLimitMax), c.raw[3]);
    }
}

TEST_F(LoggerPage, SaveThatLosesTheInstrumentMidwayLogsOnlyTheError)
{
    const std::int32_t before = inst->param(paramLogInterval);
    inst->unplugAfter(5);  // clock, open, 28, 30, 31; the level writes fail
    const OpResult r = Save(link, Valid(), U'.');
    EXPECT_EQ(r.log, Stamped({kNoLinkMessage}));
    // Five reports answered and nothing after, so the close guard never arrives.
    EXPECT_EQ(inst->received().size(), 5u);
    EXPECT_EQ(inst->param(paramLogInterval), before);  // never committed
}

TEST_F(LoggerPage, ReadBackOfIntervalAndChannels)
{
    struct Case {
        // code and channels are what the instrument holds in parameters 30 and 31; entry and the
        // three flags are what the read hands back.
        std::int32_t code, channels;
        int entry;
        bool t, rh, p;
        int status;
        // clang-format off
    } cases[] = {
        {12, 3, 10, true, true, false, kOpComplete},       // "24 часа"
        {2, 5, 0, true, false, true, kOpComplete},
        {0, 7, 0, true, true, true, kOpComplete},          // out of the list, still plausible
        {1, 1, 0, true, false, false, kOpComplete},
        {13, 3, 0, true, true, false, kReadImplausible},
        {-1, 3, 0, true, true, false, kReadImplausible},
        {5, 8, 3, false, false, false, kReadImplausible},  // no known bit
        {5, -1, 3, true, true, true, kReadImplausible},
    };
    // clang-format on
    for (const Case& c : cases) {
        inst->setParam(paramLogInterval, c.code);
        // Bits 0, 1 and 2 of the channel word give temperature, humidity and pressure: 3 is
        // temperature and humidity, 5 temperature and pressure.
        inst->setParam(paramLogChannels, c.channels);
        const LogReadOutcome out = ReadLogSettings(link, 24, 1);
        const auto msg = ::testing::Message() << "code " << c.code << " channels " << c.channels;
        EXPECT_EQ(out.status, c.status) << msg;
        // An implausible read still hands back the decoded entry and flags.
        EXPECT_EQ(Entry(out.result, S::LogInterval), c.entry) << msg;
        EXPECT_EQ(Flag(out.result, S::LogTemperature), c.t) << msg;
        EXPECT_EQ(Flag(out.result, S::LogHumidity), c.rh) << msg;
        EXPECT_EQ(Flag(out.result, S::LogPressure), c.p) << msg;
        // The clock is handed over only when the read completes.
        EXPECT_EQ(out.clock.has_value(), c.status == kOpComplete) << msg;
    }
}

TEST_F(LoggerPage, LevelsAreReadOnlyAboveSeries23)
{
    inst->setParam(paramTLimitMin, -450);  // accepted by the save, implausible on reading
    // Series 23 reads none of the four level parameters, so the implausible level goes unseen and
    // the read completes.
    const LogReadOutcome old = ReadLogSettings(link, 23, 1);
    EXPECT_EQ(old.status, kOpComplete);
    EXPECT_FALSE(ValueOf(old.result, S::TLimitMin));
    for (std::uint16_t p : {paramTLimitMin, paramTLimitMax, paramRHLimitMin, paramRHLimitMax})
        EXPECT_EQ(ReadsOf(*inst, p), 0);

    inst->clearJournal();
    // Series 24 reads each level once and flags -450, shown as "-45", as below the plausible
    // minimum.
    const LogReadOutcome wifi = ReadLogSettings(link, 24, 1);
    EXPECT_EQ(wifi.status, kReadImplausible);
    EXPECT_EQ(Shown(wifi.result, S::TLimitMin, U','), "-45");
    for (std::uint16_t p : {paramTLimitMin, paramTLimitMax, paramRHLimitMin, paramRHLimitMax})
        EXPECT_EQ(ReadsOf(*inst, p), 1);
}

TEST_F(LoggerPage, LevelPlausibilityBounds)
{
    // Plausible levels on reading, in raw tenths: temperature minimum at least -300 and maximum at
    // most 600, humidity minimum at least 0 and maximum at most 1000; one step past each edge is
    // implausible.
    struct Case {
        std::uint16_t param;
        std::int32_t raw;
        bool plausible;
        // clang-format off
    } cases[] = {
        {paramTLimitMin, -300, true}, {paramTLimitMin, -301, false}, {paramTLimitMax, 600, true},
        {paramTLimitMax, 601, false}, {paramRHLimitMin, 0, true},    {paramRHLimitMin, -1, false},
        {paramRHLimitMax, 1000, true}, {paramRHLimitMax, 1001, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        FactoryDefaults d;
        d.LoadFactoryDefaults();
        // All four levels go back to the factory defaults each time, so only the level under test
        // can make the read implausible.
        for (std::uint16_t p : {paramTLimitMin, paramTLimitMax, paramRHLimitMin, paramRHLimitMax})
            inst->setParam(p, *d.get(p));
        inst->setParam(c.param, c.raw);
        EXPECT_EQ(ReadLogSettings(link, 24, 1).status, c.plausible ? kOpComplete : kReadImplausible)
            << c.param << " = " << c.raw;
    }
}

TEST_F(LoggerPage, CompletedReadHandsTheClockToThePickers)
{
    // Record fields run seconds, minutes, hours, weekday, day, month, year: 09:08:07 on 29
    // February 2024.
    inst->setClockReply(ClockRecord{7, 8, 9, 3, 29, 2, 24});
    const LogReadOutcome out = ReadLogSettings(link, 24, 1);
    EXPECT_EQ(out.status, kOpComplete);
    EXPECT_EQ(out.clock, (ClockDateTime{2024, 2, 29, 9, 8, 7}));
    EXPECT_EQ(out.result.log, Stamped({"Чтение настроек для регистратора данных успешно выполнено"}));
}

TEST_F(LoggerPage, ClockReplyThatIsNoDateIsImplausible)
{
    // Same field order as above; each case breaks one part of an otherwise ordinary date and time,
    // 29 February in a year that is not a leap year among them.
    struct Case {
        const char* what;
        ClockRecord clock;
        // clang-format off
    } cases[] = {
        {"day 0", {0, 0, 0, 1, 0, 5, 23}},
        {"month 0", {0, 0, 0, 1, 5, 0, 23}},
        {"31 April", {0, 0, 0, 1, 31, 4, 23}},
        {"29 February 2023", {0, 0, 0, 1, 29, 2, 23}},
        {"day 32", {0, 0, 0, 1, 32, 1, 23}},
        {"month 13", {0, 0, 0, 1, 1, 13, 23}},
        {"hour 24", {0, 0, 24, 1, 1, 1, 23}},
        {"minute 60", {0, 60, 0, 1, 1, 1, 23}},
        {"second 60", {60, 0, 0, 1, 1, 1, 23}},
    };
    // clang-format on
    for (const Case& c : cases) {
        inst->setClockReply(c.clock);
        const LogReadOutcome out = ReadLogSettings(link, 24, 1);
        EXPECT_EQ(out.status, kReadImplausible) << c.what;
        EXPECT_FALSE(out.clock) << c.what;
        // An implausible attempt logs nothing, so the page can read again quietly.
        EXPECT_TRUE(out.result.log.empty()) << c.what;
    }
}

TEST_F(LoggerPage, ImplausibleReadGivesUpAtTheThirdAttempt)
{
    inst->setParam(paramLogInterval, 13);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Attempts one and two report implausible without any log line.
        const LogReadOutcome out = ReadLogSettings(link, 24, attempt);
        EXPECT_EQ(out.status, kReadImplausible) << attempt;
        EXPECT_TRUE(out.result.log.empty()) << attempt;
    }
    // At the third attempt the read gives up: it completes with the error line and the values as
    // read, but without the clock.
    const LogReadOutcome last = ReadLogSettings(link, 24, 3);
    EXPECT_EQ(last.status, kOpComplete);
    EXPECT_FALSE(last.clock);  // the pickers keep what they show
    EXPECT_EQ(Entry(last.result, S::LogInterval), 0);  // the fields keep what was read
    EXPECT_EQ(last.result.log, Stamped({"ОШИБКА! Прочитанные настройки регистратора данных недостоверны"}));
}

TEST_F(LoggerPage, ReadThatLosesTheInstrumentCompletesWithTheError)
{
    for (int answered : {0, 2, 6}) {  // before 30, before 35, before the clock
        // A fresh instrument and link per case, so each count of answered reports starts from a
        // clean journal.
        SimTransport transport2;
        auto inst2 = std::make_shared<SimInstrument>();
        DeviceLink link2;
        link2.setHandle(transport2.open(transport2.add(inst2), nullptr));
        inst2->unplugAfter(answered);
        const LogReadOutcome out = ReadLogSettings(link2, 24, 1);
        // A lost instrument ends the read as complete rather than implausible, so no retry
        // follows.
        EXPECT_EQ(out.status, kOpComplete) << answered;
        EXPECT_FALSE(out.clock) << answered;
        EXPECT_EQ(out.result.log, Stamped({kNoLinkMessage})) << answered;
    }
}

TEST_F(LoggerPage, EraseTellsWhatHappened)
{
    const OpResult done = EraseLogMemory(link);
    EXPECT_EQ(done.log, Stamped({"Отчистка всей памяти регистратора данных успешно выполнена"}));
    // One erase reached the instrument and the memory counter dropped to 0.
    EXPECT_EQ(inst->eraseCount(), 1);
    EXPECT_EQ(inst->param(paramLogMem), 0);

    inst->unplug();
    const OpResult lost = EraseLogMemory(link);
    EXPECT_EQ(lost.log, Stamped({kNoLinkMessage}));
    // Unplugged, no second erase is counted and only the link error is logged.
    EXPECT_EQ(inst->eraseCount(), 1);
}

}  // namespace
}  // namespace limer::pages
