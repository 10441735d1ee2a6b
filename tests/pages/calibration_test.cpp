// The calibration pages against the simulated instrument: what reaches the
// instrument (command, parameter, value of every report) and what is logged.
#include "pages/calibration.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "device/sim_instrument.h"
#include "page_values.h"
#include "sent_reports.h"

namespace limer::pages {
namespace {

using S = SettingId;
using Shown = std::vector<std::pair<SettingId, std::string>>;

// Each test gets a new fixture: a simulated instrument added to a simulated transport, opened, and
// its handle given to the link that the page functions talk through. Tests without this fixture
// talk to no instrument.
class CalibrationTest : public ::testing::Test {
protected:
    // The link gets its handle in the body. By then transport, inst and link are all built, since
    // members are initialised in declaration order before the body runs.
    CalibrationTest() { link.setHandle(transport.open(transport.add(inst), nullptr)); }

    // The instrument's journal of received reports, decoded into comparable entries. Tests call
    // clearJournal before an exchange so that this holds that exchange alone.
    std::vector<Sent> sent() const { return Decode(inst->received()); }

    SimTransport transport;
    // The test keeps its own pointer to the instrument. It uses it to preset parameters, read
    // committed values, and turn on unplugging, short replies or silence.
    std::shared_ptr<SimInstrument> inst = std::make_shared<SimInstrument>();
    // Declared last, so it is destroyed first, before the transport and the instrument it was
    // opened on.
    DeviceLink link;
};

// A valid text for every coefficient field, and the raw value it becomes.
struct Baseline {
    // The setting the page's field edits.
    SettingId field;
    // The parameter number the write-all sends this field's value to.
    int param;
    // Text as an operator types it, with '.' as the separator.
    const char* text;
    // The text scaled to the integer the instrument stores. For example, the temperature offset
    // "0.05" at scale 0.00001 gives 5000, and the slope "0.995" at 0.001 gives 995.
    std::int32_t raw;
};

// The order here is the order the write-all sends its writes in. The range test builds its
// expected sequence by walking this table.
const std::vector<Baseline> kTempBaseline{
    {S::TempOffset, 10, "0.05", 5000},  {S::TempSlope, 9, "0.995", 995}, {S::TempCoeffA1, 5, "0", 0},
    {S::TempCoeffB1, 6, "-0.0003", -3}, {S::TempCoeffC1, 7, "30", 3000}, {S::TempCoeffAlfa1, 8, "2", 2},
};
// Ten fields, so a humidity write-all is open, ten writes and close. Scales differ per field: the
// offset "0" uses 0.0001, A1 "-1.5" gives -150 at 0.01, and B1 "0.005" gives 50 at 0.0001.
const std::vector<Baseline> kHumiBaseline{
    {S::HumiOffset, 25, "0", 0},       {S::HumiSlope, 24, "1", 100},        {S::HumiCoeffA1, 16, "-1.5", -150},
    {S::HumiCoeffB1, 17, "0.005", 50}, {S::HumiCoeffC1, 18, "17", 1700},    {S::HumiCoeffAlfa1, 19, "2", 2},
    {S::HumiCoeffA2, 20, "0.9", 90},   {S::HumiCoeffB2, 21, "-0.001", -10}, {S::HumiCoeffC2, 22, "70", 7000},
    {S::HumiCoeffAlfa2, 23, "2", 2},
};

const std::vector<Baseline>& BaselineOf(CoeffPage page)
{
    // Every page other than Temp gets the humidity table. No case here takes a write-all of
    // another page.
    return page == CoeffPage::Temp ? kTempBaseline : kHumiBaseline;
}

// The page's values as an operator would have typed them.
SettingValues BaselineValues(CoeffPage page, char32_t separator = U'.')
{
    SettingValues values;
    // The separator is applied to every field, so a comma case types the whole page with commas,
    // not just the field under test.
    for (const Baseline& b : BaselineOf(page))
        values[b.field] = Typed(b.text, separator);
    return values;
}

// The parameter each own button writes, as the parameter map numbers them.
int ParamOf(SettingId op)
{
    // The numbers agree with the param column of the baseline tables for temperature and humidity
    // (10, 9, 25, 24). That is why a single write and a write-all of the same field expect the
    // same parameter.
    switch (op) {
    case S::TempOffset:
        return 10;
    case S::TempSlope:
        return 9;
    case S::HumiOffset:
        return 25;
    case S::HumiSlope:
        return 24;
    case S::PressOffset:
        return 27;
    case S::PressSlope:
        return 26;
    default:
        // A -1 here would show up as a write to parameter -1 in the expectation. The range table
        // uses only the six settings above as own-button ops.
        return -1;  // a field without its own buttons
    }
}

// ---- Ranges: own buttons and write-all, with their boundaries ----

struct RangeCase {
    // A SettingId runs CalibrationSingleWrite with only that field. A CoeffPage runs
    // CalibrationWriteAll with the page's baseline and this one field changed.
    std::variant<SettingId, CoeffPage> op;  // a setting's own write, or a page's write-all
    SettingId field;  // the setting whose text the case sets
    const char* text;
    // A refused case expects nothing at all to reach the instrument, not even an open.
    std::optional<std::int32_t> sentRaw;  // nullopt: refused
    // The only log line expected, for accepted and refused cases alike.
    const char* message;  // logged line
    // The decimal separator the text is typed with. The comma case shows a comma-typed value
    // converting to the same raw.
    char32_t sep = '.';
};

// Each boundary is tried on both sides, and by both paths where they differ. For example, "20" for
// the temperature offset is refused by its button, but the write-all sends 2000000. The humidity
// slope "0" goes the other way: the button takes it and the write-all refuses it.
const std::vector<RangeCase> kRangeCases{
    // Temperature offset: ±1999999 by its button, ±2000000 by the write-all.
    {S::TempOffset, S::TempOffset, "20", std::nullopt, "ОШИБКА! Смещение для температуры задано неправильно"},
    {CoeffPage::Temp, S::TempOffset, "20", 2000000, "Запись всех коэффициентов для температуры выполнена"},
    {CoeffPage::Temp, S::TempOffset, "-20", -2000000, "Запись всех коэффициентов для температуры выполнена"},
    {CoeffPage::Temp, S::TempOffset, "20.00001", std::nullopt,
     "ОШИБКА ! Смещение для температуры заданно не правильно"},
    {S::TempOffset, S::TempOffset, "19.99999", 1999999, "Запись смещения для температуры успешно выполнена"},
    {S::TempOffset, S::TempOffset, "-19,99999", -1999999, "Запись смещения для температуры успешно выполнена", U','},
    {CoeffPage::Temp, S::TempOffset, "19.99999", 1999999, "Запись всех коэффициентов для температуры выполнена"},
    // 2^32 at scale 0.00001: no 32-bit raw value at all.
    {S::TempOffset, S::TempOffset, "42949.67296", std::nullopt, "ОШИБКА! Смещение для температуры задано неправильно"},
    {CoeffPage::Temp, S::TempOffset, "42949.67296", std::nullopt,
     "ОШИБКА ! Смещение для температуры заданно не правильно"},
    // Temperature slope: 1..1999 by its button, 1..2000 by the write-all.
    {S::TempSlope, S::TempSlope, "2", std::nullopt, "ОШИБКА! Усиление для температуры задано неправильно"},
    {S::TempSlope, S::TempSlope, "1.999", 1999, "Запись усиления для температуры успешно выполнена"},
    {S::TempSlope, S::TempSlope, "0.001", 1, "Запись усиления для температуры успешно выполнена"},
    {CoeffPage::Temp, S::TempSlope, "2", 2000, "Запись всех коэффициентов для температуры выполнена"},
    {S::TempSlope, S::TempSlope, "0", std::nullopt, "ОШИБКА! Усиление для температуры задано неправильно"},
    {CoeffPage::Temp, S::TempSlope, "0", std::nullopt, "ОШИБКА ! Усиление для температуры заданно не правильно"},
    // Humidity slope: 0..200 by its button, 1..200 by the write-all.
    {S::HumiSlope, S::HumiSlope, "0", 0, "Запись усиления для влажности успешно выполнена"},
    {S::HumiSlope, S::HumiSlope, "2.01", std::nullopt, "ОШИБКА! Усиление для влажности задано неправильно"},
    {CoeffPage::Humi, S::HumiSlope, "0", std::nullopt, "ОШИБКА! Усиление для влажности задано неправильно"},
    {CoeffPage::Humi, S::HumiSlope, "0.01", 1, "Запись всех коэффициентов для влажности успешно выполнена"},
    // Humidity offset: ±200000 both ways.
    {S::HumiOffset, S::HumiOffset, "-20", -200000, "Запись смещения для влажности успешно выполнена"},
    {S::HumiOffset, S::HumiOffset, "20", 200000, "Запись смещения для влажности успешно выполнена"},
    {S::HumiOffset, S::HumiOffset, "20.0001", std::nullopt, "ОШИБКА! Смещение для влажности задано неправильно"},
    {CoeffPage::Humi, S::HumiOffset, "-20", -200000, "Запись всех коэффициентов для влажности успешно выполнена"},
    {CoeffPage::Humi, S::HumiOffset, "20", 200000, "Запись всех коэффициентов для влажности успешно выполнена"},
    {CoeffPage::Humi, S::HumiOffset, "20.0001", std::nullopt, "ОШИБКА! Смещение для влажности задано неправильно"},
    // Pressure.
    {S::PressSlope, S::PressSlope, "0", 0, "Запись усиления для давления успешно выполнена"},
    {S::PressSlope, S::PressSlope, "2.01", std::nullopt, "ОШИБКА! Усиление для давления задано неправильно"},
    {S::PressOffset, S::PressOffset, "-100", -100000, "Запись смещения для давления успешно выполнена"},
    {S::PressOffset, S::PressOffset, "100.001", std::nullopt, "ОШИБКА! Смещение для давления заданно не правильно!"},
    // Alfa: only 1 and 2.
    {CoeffPage::Temp, S::TempCoeffAlfa1, "0", std::nullopt,
     "ОШИБКА ! Коэффициент Alfa для температуры задан не правильно"},
    {CoeffPage::Temp, S::TempCoeffAlfa1, "3", std::nullopt,
     "ОШИБКА ! Коэффициент Alfa для температуры задан не правильно"},
    {CoeffPage::Temp, S::TempCoeffAlfa1, "1", 1, "Запись всех коэффициентов для температуры выполнена"},
    {CoeffPage::Humi, S::HumiCoeffAlfa1, "3", std::nullopt,
     "ОШИБКА! Коэффициент Alfa1 для влажности задан неправильно"},
    {CoeffPage::Humi, S::HumiCoeffAlfa2, "0", std::nullopt,
     "ОШИБКА! Коэффициент Alfa2 для влажности задан неправильно"},
    // The other coefficients' limits, one on each side.
    {CoeffPage::Temp, S::TempCoeffA1, "-3.01", std::nullopt,
     "ОШИБКА ! Коэффициент А для температуры задан не правильно"},
    {CoeffPage::Temp, S::TempCoeffB1, "1.0001", std::nullopt,
     "ОШИБКА ! Коэффициент В для температуры задан не правильно"},
    {CoeffPage::Temp, S::TempCoeffC1, "50", 5000, "Запись всех коэффициентов для температуры выполнена"},
    {CoeffPage::Temp, S::TempCoeffC1, "50.01", std::nullopt,
     "ОШИБКА ! Коэффициент С для температуры задан не правильно"},
    {CoeffPage::Humi, S::HumiCoeffA1, "9", 900, "Запись всех коэффициентов для влажности успешно выполнена"},
    {CoeffPage::Humi, S::HumiCoeffA1, "9.01", std::nullopt, "ОШИБКА! Коэффициент A1 для влажности задан неправильно"},
    {CoeffPage::Humi, S::HumiCoeffB1, "-1.0001", std::nullopt,
     "ОШИБКА! Коэффициент B1 для влажности задан неправильно"},
    {CoeffPage::Humi, S::HumiCoeffC1, "80.01", std::nullopt, "ОШИБКА! Коэффициент C1 для влажности задан неправильно"},
    {CoeffPage::Humi, S::HumiCoeffA2, "3.01", std::nullopt, "ОШИБКА! Коэффициент A2 для влажности задан неправильно"},
    {CoeffPage::Humi, S::HumiCoeffB2, "1.0001", std::nullopt, "ОШИБКА! Коэффициент B2 для влажности задан неправильно"},
    {CoeffPage::Humi, S::HumiCoeffC2, "-80", -8000, "Запись всех коэффициентов для влажности успешно выполнена"},
    {CoeffPage::Humi, S::HumiCoeffC2, "-80.01", std::nullopt, "ОШИБКА! Коэффициент C2 для влажности задан неправильно"},
};

// All cases run against one instrument, so values committed by earlier cases stay in its
// parameters. Only the journal is cleared between cases.
TEST_F(CalibrationTest, WritesAcceptOrRefuseAtTheirOwnBoundaries)
{
    for (const RangeCase& c : kRangeCases) {
        // Names the setting's profile key, the text and the path, so a failure inside the loop
        // points at its case.
        SCOPED_TRACE(std::string(SettingOf(c.field).profileKey) + " = " + c.text
                     + (std::holds_alternative<SettingId>(c.op) ? " (own button)" : " (write-all)"));
        // Without this, each expectation would also have to include every earlier case's exchange.
        inst->clearJournal();

        OpResult result;
        std::vector<Sent> expected;
        if (const auto* single = std::get_if<SettingId>(&c.op)) {
            // An own-button case must set the field of its own button. An ASSERT here ends the
            // whole loop, not only the case.
            ASSERT_EQ(*single, c.field);
            result = CalibrationSingleWrite(*single, {{c.field, Typed(c.text, c.sep)}}, link);
            if (c.sentRaw)
                expected = WithReadBack({Open(), Write(ParamOf(*single), *c.sentRaw), Close()});
        } else {
            const CoeffPage page = std::get<CoeffPage>(c.op);
            // The other fields hold valid baseline texts, so any refusal or raw change comes from
            // the field under test.
            auto values = BaselineValues(page, c.sep);
            // Guards against a case whose field does not belong to the page. Setting it would
            // otherwise add a field the write-all never sends.
            ASSERT_EQ(values.count(c.field), 1u);
            values[c.field] = Typed(c.text, c.sep);
            result = CalibrationWriteAll(page, values, link);
            if (c.sentRaw) {
                expected.push_back(Open());
                for (const Baseline& b : BaselineOf(page))
                    expected.push_back(Write(b.param, b.field == c.field ? *c.sentRaw : b.raw));
                expected.push_back(Close());
                expected = WithReadBack(expected);
            }
        }

        // For a refused case, expected stays empty, which proves the refusal happens before the
        // port is touched.
        EXPECT_EQ(sent(), expected);
        EXPECT_EQ(Lines(result), std::vector<std::string>{c.message});
        // Range failures are log lines only. The error box is kept for texts that do not convert.
        EXPECT_FALSE(result.errorBox);
        // Writes never fill fields, whatever the outcome.
        EXPECT_TRUE(result.updates.empty());
    }
}

TEST_F(CalibrationTest, WriteAllCommittedValuesReachTheInstrument)
{
    auto values = BaselineValues(CoeffPage::Humi);
    values[S::HumiCoeffB2] = Typed("-0.5");
    const OpResult result = CalibrationWriteAll(CoeffPage::Humi, values, link);
    ASSERT_EQ(Lines(result), std::vector<std::string>{"Запись всех коэффициентов для влажности успешно выполнена"});
    // Twelve is open, the ten humidity writes and close. The ten that follow are the values read
    // back.
    EXPECT_EQ(sent().size(), 12u + 10u);  // the sequence, then each value read back
    // "-0.5" at the B2 scale of 0.0001 is -5000, now committed in the instrument.
    EXPECT_EQ(inst->param(paramHumiCoeffB2), -5000);
    // Unchanged baseline fields are committed too: C1 "17" becomes 1700.
    EXPECT_EQ(inst->param(paramHumiCoeffC1), 1700);
}

TEST_F(CalibrationTest, WriteAllReportsOnlyTheFirstFailingFieldAndSendsNothing)
{
    auto values = BaselineValues(CoeffPage::Humi);
    values[S::HumiOffset] = Typed("5");  // valid
    // The slope comes before Alfa2 in the page order, so only the slope's message is logged.
    values[S::HumiSlope] = Typed("0");  // first failure
    values[S::HumiCoeffAlfa2] = Typed("3");  // would fail too
    const OpResult result = CalibrationWriteAll(CoeffPage::Humi, values, link);
    EXPECT_EQ(Lines(result), std::vector<std::string>{"ОШИБКА! Усиление для влажности задано неправильно"});
    // Every field is checked before anything is sent, so the valid offset never reaches the
    // instrument either.
    EXPECT_TRUE(inst->received().empty());
    EXPECT_EQ(inst->param(paramHumiOffset), 0);
}

TEST_F(CalibrationTest, ConversionErrorsComeBeforeAnyRangeTest)
{
    auto values = BaselineValues(CoeffPage::Humi);
    // The offset precedes A2 in page order yet does not report. Every field is converted before
    // any range is tested.
    values[S::HumiOffset] = Typed("25");  // out of range, but tested only after every conversion
    values[S::HumiCoeffA2] = Typed("");
    const OpResult result = CalibrationWriteAll(CoeffPage::Humi, values, link);
    // A conversion failure goes to the error box, and then nothing is logged or filled.
    EXPECT_EQ(result.errorBox, "'' is not a valid floating point value");
    EXPECT_TRUE(result.log.empty());
    EXPECT_TRUE(result.updates.empty());
    EXPECT_TRUE(inst->received().empty());
}

TEST_F(CalibrationTest, ConversionErrorsOfSingleAndIntegerFields)
{
    const OpResult single = CalibrationSingleWrite(S::TempOffset, {{S::TempOffset, Typed("1-2")}}, link);
    EXPECT_EQ(single.errorBox, "'1-2' is not a valid floating point value");
    EXPECT_TRUE(single.log.empty());

    auto values = BaselineValues(CoeffPage::Humi);
    // The Alfa range 1..2 is never reached: the text fails integer conversion first.
    values[S::HumiCoeffAlfa2] = Typed("1.5");  // Alfa takes integers only
    const OpResult all = CalibrationWriteAll(CoeffPage::Humi, values, link);
    EXPECT_EQ(all.errorBox, "'1.5' is not a valid integer value");
    EXPECT_TRUE(all.log.empty());
    EXPECT_TRUE(inst->received().empty());
}

TEST_F(CalibrationTest, ValuesReadAreWrittenBackUnchanged)
{
    // 3050 at scale 0.01 is 30.5.
    inst->setParam(paramTempCoeffC1, 3050);  // 30.5: the digit filter could not type it
    // 5 at scale 0.00001 reads back as "5E-5", not as a long decimal.
    inst->setParam(paramTempOffset, 5);  // 5E-5: exponent form
    // -10000 at the B1 scale of 0.0001 shows as "-1".
    inst->setParam(paramTempCoeffB1, -10000);
    const OpResult read = CalibrationReadAll(CoeffPage::Temp, link);
    ASSERT_EQ(Lines(read), std::vector<std::string>{"Чтение всех коэффициентов для температуры успешно выполнено"});
    EXPECT_EQ(ShownNumbers(read, U','), (Shown{
                                            {S::TempOffset, "5E-5"},
                                            {S::TempSlope, "0,995"},
                                            {S::TempCoeffA1, "0"},
                                            {S::TempCoeffB1, "-1"},
                                            {S::TempCoeffC1, "30,5"},
                                            {S::TempCoeffAlfa1, "2"},
                                        }));

    // What the fields show, typed back as it stands.
    SettingValues values;
    // The shown texts are fed back unchanged, exponent form and comma included. The write-all must
    // accept what a read produced even where typing could not.
    for (const auto& [setting, text] : ShownNumbers(read, U','))
        values[setting] = Typed(text, U',');
    // Only the write-all's exchange is compared below.
    inst->clearJournal();
    const OpResult write = CalibrationWriteAll(CoeffPage::Temp, values, link);
    EXPECT_EQ(Lines(write), std::vector<std::string>{"Запись всех коэффициентов для температуры выполнена"});
    // The raws sent equal those set before the read, so read-then-write round-trips exactly: 5,
    // 3050 and -10000.
    EXPECT_EQ(sent(), WithReadBack({Open(), Write(10, 5), Write(9, 995), Write(5, 0), Write(6, -10000), Write(7, 3050),
                                    Write(8, 2), Close()}));
}

TEST_F(CalibrationTest, HumidityReadAllFillsInTableOrderAndLogsOnce)
{
    // Raws in humidity table order, some outside what a write would accept. Reading applies no
    // range: Alfa2 -2 shows as "-2", and C1 8000 shows as 80.
    const std::vector<std::pair<int, std::int32_t>> values{
        {25, -123456}, {24, 150}, {16, -899}, {17, 7}, {18, 8000}, {19, 1}, {20, -1}, {21, 10000}, {22, 5}, {23, -2},
    };
    for (const auto& [param, raw] : values)
        inst->setParam(static_cast<std::uint16_t>(param), raw);

    const OpResult result = CalibrationReadAll(CoeffPage::Humi, link);

    std::vector<Sent> expected;
    for (const auto& [param, raw] : values)
        expected.push_back(Read(param));
    // A read-all sends bare reads, one per field in table order, with no open or close.
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(ShownNumbers(result), (Shown{
                                        {S::HumiOffset, "-12.3456"},
                                        {S::HumiSlope, "1.5"},
                                        {S::HumiCoeffA1, "-8.99"},
                                        {S::HumiCoeffB1, "0.0007"},
                                        {S::HumiCoeffC1, "80"},
                                        {S::HumiCoeffAlfa1, "1"},
                                        {S::HumiCoeffA2, "-0.01"},
                                        {S::HumiCoeffB2, "1"},
                                        {S::HumiCoeffC2, "0.05"},
                                        {S::HumiCoeffAlfa2, "-2"},
                                    }));
    // One line for the whole page, not one per field.
    EXPECT_EQ(Lines(result), std::vector<std::string>{"Чтения всех коэффициентов для влажности успешно выполнено"});
}

TEST_F(CalibrationTest, SingleReadsFillTheirFieldWithItsScale)
{
    // Each case checks one field's scale. For example, the temperature offset -7 gives "-7E-5",
    // the pressure offset -2500 gives "-2.5" at 0.001, and the pressure slope 101 gives "1.01" at
    // 0.01.
    struct Case {
        SettingId op;
        int param;
        std::int32_t raw;
        SettingId field;
        const char* text;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {S::TempOffset, 10, -7, S::TempOffset, "-7E-5", "Чтение смещения для температуры успешно выполнено"},
        {S::TempSlope, 9, 1000, S::TempSlope, "1", "Чтение усиления для температуры успешно выполнено"},
        {S::HumiOffset, 25, 15, S::HumiOffset, "0.0015", "Чтение смещения для влажности успешно выполнено"},
        {S::HumiSlope, 24, 99, S::HumiSlope, "0.99", "Чтение усиления для влажности успешно выполнено"},
        {S::PressOffset, 27, -2500, S::PressOffset, "-2.5", "Чтение смещения для давлениия успешно выполнено"},
        {S::PressSlope, 26, 101, S::PressSlope, "1.01", "Чтение усиления для давлениия успешно выполнено"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        inst->clearJournal();
        // Set after clearing the journal: setting a parameter is not a received report, and the
        // only entry expected is the single Read.
        inst->setParam(static_cast<std::uint16_t>(c.param), c.raw);
        const OpResult result = CalibrationSingleRead(c.op, link);
        EXPECT_EQ(sent(), std::vector<Sent>{Read(c.param)});
        EXPECT_EQ(ShownNumbers(result), (Shown{{c.field, c.text}}));
        EXPECT_EQ(Lines(result), std::vector<std::string>{c.message});
    }
}

// Needs no instrument: defaults come from the loaded factory set and fill fields without any
// exchange.
TEST(CalibrationDefaults, FillEveryFieldOfItsPageWithTheLocaleSeparator)
{
    FactoryDefaults defaults;
    defaults.LoadFactoryDefaults();
    struct Case {
        CalPage page;
        std::vector<std::string> texts;  // with '.'; ',' swapped in for the second run
    };
    // clang-format off
    const Case cases[] = {
        {CalPage::Temp, {"0.05", "0.995", "0", "-0.0003", "30", "2"}},
        {CalPage::Humi, {"0", "1", "-1.5", "0.005", "17", "2", "0.9", "-0.001", "70", "2"}},
        {CalPage::Press, {"0", "1"}},
    };
    // clang-format on
    for (char32_t sep : {U'.', U','}) {
        // FillCalibrationDefaults takes no separator. The same result is checked as rendered with
        // each separator by ShownNumbers.
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.page));
            SCOPED_TRACE(static_cast<char>(sep));
            const OpResult result = FillCalibrationDefaults(c.page, defaults);
            Shown expected;
            const auto settings = CalibrationSettings(c.page);
            // The texts list the page's settings in CalibrationSettings order. A count mismatch
            // would pair texts with the wrong fields, so the test stops there.
            ASSERT_EQ(settings.size(), c.texts.size());
            for (std::size_t i = 0; i < settings.size(); ++i) {
                std::string text = c.texts[i];
                // Builds the expected comma form from the dotted text, for example "-0.0003"
                // becomes "-0,0003".
                for (char& ch : text)
                    if (ch == '.')
                        ch = static_cast<char>(sep);
                expected.emplace_back(settings[i].id, text);
            }
            EXPECT_EQ(ShownNumbers(result, sep), expected);
            // Filling defaults logs nothing.
            EXPECT_TRUE(result.log.empty());
        }
    }
}

// ---- Exchange failures ----

TEST_F(CalibrationTest, LinkLostInWriteAllStopsWithOneErrorLine)
{
    auto values = BaselineValues(CoeffPage::Temp);
    // "1" at scale 0.00001 is 100000, the first write sent.
    values[S::TempOffset] = Typed("1");
    // The reports past the fourth never arrive, so the close is never seen.
    inst->unplugAfter(4);  // open and three parameters reach it
    const OpResult result = CalibrationWriteAll(CoeffPage::Temp, values, link);
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
    // The first three baseline parameters in order, with the changed offset first.
    EXPECT_EQ(sent(), (std::vector<Sent>{Open(), Write(10, 100000), Write(9, 995), Write(5, 0)}));
    // Never closed, so nothing was committed.
    EXPECT_EQ(inst->param(paramTempOffset), 5000);
}

TEST_F(CalibrationTest, LinkLostInReadAllKeepsTheFieldsAlreadyRead)
{
    // 12345 at scale 0.0001 shows as "1.2345". The slope 110 shows as "1.1" and A1 5 shows as
    // "0.05".
    inst->setParam(paramHumiOffset, 12345);
    inst->setParam(paramHumiSlope, 110);
    inst->setParam(paramHumiCoeffA1, 5);
    inst->unplugAfter(3);
    const OpResult result = CalibrationReadAll(CoeffPage::Humi, link);
    // The read-all stops at the lost link rather than going on with the remaining seven reads.
    EXPECT_EQ(sent(), (std::vector<Sent>{Read(25), Read(24), Read(16)}));
    EXPECT_EQ(ShownNumbers(result),
              (Shown{{S::HumiOffset, "1.2345"}, {S::HumiSlope, "1.1"}, {S::HumiCoeffA1, "0.05"}}));
    // A single line for the lost link, not one per unread field.
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
}

TEST_F(CalibrationTest, SingleOperationsWithoutAnInstrumentFillNothing)
{
    // Unplugged before anything is sent, so both operations fail at their first exchange.
    inst->unplug();
    const OpResult read = CalibrationSingleRead(S::PressSlope, link);
    EXPECT_TRUE(read.updates.empty());
    EXPECT_EQ(Lines(read), std::vector<std::string>{kNoLink});

    // A valid text is used, so the failure can only come from the link, not from conversion or
    // range.
    const OpResult write = CalibrationSingleWrite(S::PressSlope, {{S::PressSlope, Typed("1")}}, link);
    EXPECT_EQ(Lines(write), std::vector<std::string>{kNoLink});
}

// A reply of fewer bytes than a report would leave our request's bytes in
// the value: it is a lost link, and no value is shown.
TEST_F(CalibrationTest, AShortReplyIsNoReply)
{
    inst->setParam(paramTempOffset, 123450);
    // From here the simulator answers with too few bytes for a report.
    inst->setShortReplies(3);
    const OpResult result = CalibrationSingleRead(S::TempOffset, link);
    EXPECT_TRUE(result.updates.empty());
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
    // A short reply counts as a failed operation, not as a value.
    EXPECT_EQ(result.outcome, Outcome::Failed);

    // With whole replies again, the same link reads the value. The short reply did not leave the
    // link unusable.
    inst->setShortReplies(0);
    const OpResult whole = CalibrationSingleRead(S::TempOffset, link);
    EXPECT_EQ(ShownNumbers(whole), (Shown{{S::TempOffset, "1.2345"}}));
}

TEST_F(CalibrationTest, NoReplyEndsAReadAllAtItsFirstRead)
{
    // The instrument receives reports but never replies.
    inst->setAnswering(false);
    const OpResult result = CalibrationReadAll(CoeffPage::Temp, link);
    // Only the first read is sent. The read-all gives up there instead of trying each field in
    // turn.
    EXPECT_EQ(sent(), std::vector<Sent>{Read(10)});
    EXPECT_TRUE(result.updates.empty());
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
}

}  // namespace
}  // namespace limer::pages
