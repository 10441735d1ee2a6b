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
#include "sent_reports.h"

namespace limer::pages {
namespace {

std::vector<std::pair<std::string, std::string>> Texts(const OpResult& r)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const FieldUpdate& f : r.fields)
        out.emplace_back(f.objectName(), std::get<std::string>(f.value));
    return out;
}

class CalibrationTest : public ::testing::Test {
protected:
    CalibrationTest() { link.setHandle(transport.open(transport.add(inst), nullptr)); }

    std::vector<Sent> sent() const { return Decode(inst->received()); }

    SimTransport transport;
    std::shared_ptr<SimInstrument> inst = std::make_shared<SimInstrument>();
    DeviceLink link;
};

// A valid text for every coefficient field, and the raw value it becomes.
struct Baseline {
    const char* field;
    int param;
    const char* text;
    std::int32_t raw;
};

const std::vector<Baseline> kTempBaseline{
    {"EditTempOffset", 10, "0.05", 5000},  {"EditTempSlope", 9, "0.995", 995}, {"EditTempCoeffA1", 5, "0", 0},
    {"EditTempCoeffB1", 6, "-0.0003", -3}, {"EditTempCoeffC1", 7, "30", 3000}, {"EditTempCoeffAlfa1", 8, "2", 2},
};
const std::vector<Baseline> kHumiBaseline{
    {"EditHumiOffset", 25, "0", 0},       {"EditHumiSlope", 24, "1", 100},        {"EditHumiCoeffA1", 16, "-1.5", -150},
    {"EditHumiCoeffB1", 17, "0.005", 50}, {"EditHumiCoeffC1", 18, "17", 1700},    {"EditHumiCoeffAlfa1", 19, "2", 2},
    {"EditHumiCoeffA2", 20, "0.9", 90},   {"EditHumiCoeffB2", 21, "-0.001", -10}, {"EditHumiCoeffC2", 22, "70", 7000},
    {"EditHumiCoeffAlfa2", 23, "2", 2},
};

const std::vector<Baseline>& BaselineOf(CoeffPage page)
{
    return page == CoeffPage::Temp ? kTempBaseline : kHumiBaseline;
}

std::map<std::string, std::string> BaselineTexts(CoeffPage page)
{
    std::map<std::string, std::string> texts;
    for (const Baseline& b : BaselineOf(page))
        texts[b.field] = b.text;
    return texts;
}

// The parameter each own button writes, as the parameter map numbers them.
int ParamOf(SingleOpId op)
{
    switch (op) {
    case SingleOpId::TempOffset:
        return 10;
    case SingleOpId::TempSlope:
        return 9;
    case SingleOpId::HumiOffset:
        return 25;
    case SingleOpId::HumiSlope:
        return 24;
    case SingleOpId::PressOffset:
        return 27;
    case SingleOpId::PressSlope:
        return 26;
    default:
        return -1;  // a field without its own buttons
    }
}

// ---- Ranges: own buttons and write-all, with their boundaries ----

struct RangeCase {
    std::variant<SingleOpId, CoeffPage> op;
    const char* field;  // the field whose text the case sets
    const char* text;
    std::optional<std::int32_t> sentRaw;  // nullopt: refused
    const char* message;  // logged line
    char32_t sep = '.';
};

const std::vector<RangeCase> kRangeCases{
    // Temperature offset: ±1999999 by its button, ±2000000 by the write-all.
    {SingleOpId::TempOffset, "EditTempOffset", "20", std::nullopt,
     "ОШИБКА! Смещение для температуры задано неправильно"},
    {CoeffPage::Temp, "EditTempOffset", "20", 2000000, "Запись всех коэффициентов для температуры выполнена"},
    {CoeffPage::Temp, "EditTempOffset", "-20", -2000000, "Запись всех коэффициентов для температуры выполнена"},
    {CoeffPage::Temp, "EditTempOffset", "20.00001", std::nullopt,
     "ОШИБКА ! Смещение для температуры заданно не правильно"},
    {SingleOpId::TempOffset, "EditTempOffset", "19.99999", 1999999,
     "Запись смещения для температуры успешно выполнена"},
    {SingleOpId::TempOffset, "EditTempOffset", "-19,99999", -1999999,
     "Запись смещения для температуры успешно выполнена", U','},
    {CoeffPage::Temp, "EditTempOffset", "19.99999", 1999999, "Запись всех коэффициентов для температуры выполнена"},
    // 2^32 at scale 0.00001: no 32-bit raw value at all.
    {SingleOpId::TempOffset, "EditTempOffset", "42949.67296", std::nullopt,
     "ОШИБКА! Смещение для температуры задано неправильно"},
    {CoeffPage::Temp, "EditTempOffset", "42949.67296", std::nullopt,
     "ОШИБКА ! Смещение для температуры заданно не правильно"},
    // Temperature slope: 1..1999 by its button, 1..2000 by the write-all.
    {SingleOpId::TempSlope, "EditTempSlope", "2", std::nullopt, "ОШИБКА! Усиление для температуры задано неправильно"},
    {SingleOpId::TempSlope, "EditTempSlope", "1.999", 1999, "Запись усиления для температуры успешно выполнена"},
    {SingleOpId::TempSlope, "EditTempSlope", "0.001", 1, "Запись усиления для температуры успешно выполнена"},
    {CoeffPage::Temp, "EditTempSlope", "2", 2000, "Запись всех коэффициентов для температуры выполнена"},
    {SingleOpId::TempSlope, "EditTempSlope", "0", std::nullopt, "ОШИБКА! Усиление для температуры задано неправильно"},
    {CoeffPage::Temp, "EditTempSlope", "0", std::nullopt, "ОШИБКА ! Усиление для температуры заданно не правильно"},
    // Humidity slope: 0..200 by its button, 1..200 by the write-all.
    {SingleOpId::HumiSlope, "EditHumiSlope", "0", 0, "Запись усиления для влажности успешно выполнена"},
    {SingleOpId::HumiSlope, "EditHumiSlope", "2.01", std::nullopt, "ОШИБКА! Усиление для влажности задано неправильно"},
    {CoeffPage::Humi, "EditHumiSlope", "0", std::nullopt, "ОШИБКА! Усиление для влажности задано неправильно"},
    {CoeffPage::Humi, "EditHumiSlope", "0.01", 1, "Запись всех коэффициентов для влажности успешно выполнена"},
    // Humidity offset: ±200000 both ways.
    {SingleOpId::HumiOffset, "EditHumiOffset", "-20", -200000, "Запись смещения для влажности успешно выполнена"},
    {SingleOpId::HumiOffset, "EditHumiOffset", "20", 200000, "Запись смещения для влажности успешно выполнена"},
    {SingleOpId::HumiOffset, "EditHumiOffset", "20.0001", std::nullopt,
     "ОШИБКА! Смещение для влажности задано неправильно"},
    {CoeffPage::Humi, "EditHumiOffset", "-20", -200000, "Запись всех коэффициентов для влажности успешно выполнена"},
    {CoeffPage::Humi, "EditHumiOffset", "20", 200000, "Запись всех коэффициентов для влажности успешно выполнена"},
    {CoeffPage::Humi, "EditHumiOffset", "20.0001", std::nullopt, "ОШИБКА! Смещение для влажности задано неправильно"},
    // Pressure.
    {SingleOpId::PressSlope, "EditPressSlope", "0", 0, "Запись усиления для давления успешно выполнена"},
    {SingleOpId::PressSlope, "EditPressSlope", "2.01", std::nullopt,
     "ОШИБКА! Усиление для давления задано неправильно"},
    {SingleOpId::PressOffset, "EditPressOffset", "-100", -100000, "Запись смещения для давления успешно выполнена"},
    {SingleOpId::PressOffset, "EditPressOffset", "100.001", std::nullopt,
     "ОШИБКА! Смещение для давления заданно не правильно!"},
    // Alfa: only 1 and 2.
    {CoeffPage::Temp, "EditTempCoeffAlfa1", "0", std::nullopt,
     "ОШИБКА ! Коэффициент Alfa для температуры задан не правильно"},
    {CoeffPage::Temp, "EditTempCoeffAlfa1", "3", std::nullopt,
     "ОШИБКА ! Коэффициент Alfa для температуры задан не правильно"},
    {CoeffPage::Temp, "EditTempCoeffAlfa1", "1", 1, "Запись всех коэффициентов для температуры выполнена"},
    {CoeffPage::Humi, "EditHumiCoeffAlfa1", "3", std::nullopt,
     "ОШИБКА! Коэффициент Alfa1 для влажности задан неправильно"},
    {CoeffPage::Humi, "EditHumiCoeffAlfa2", "0", std::nullopt,
     "ОШИБКА! Коэффициент Alfa2 для влажности задан неправильно"},
    // The other coefficients' limits, one on each side.
    {CoeffPage::Temp, "EditTempCoeffA1", "-3.01", std::nullopt,
     "ОШИБКА ! Коэффициент А для температуры задан не правильно"},
    {CoeffPage::Temp, "EditTempCoeffB1", "1.0001", std::nullopt,
     "ОШИБКА ! Коэффициент В для температуры задан не правильно"},
    {CoeffPage::Temp, "EditTempCoeffC1", "50", 5000, "Запись всех коэффициентов для температуры выполнена"},
    {CoeffPage::Temp, "EditTempCoeffC1", "50.01", std::nullopt,
     "ОШИБКА ! Коэффициент С для температуры задан не правильно"},
    {CoeffPage::Humi, "EditHumiCoeffA1", "9", 900, "Запись всех коэффициентов для влажности успешно выполнена"},
    {CoeffPage::Humi, "EditHumiCoeffA1", "9.01", std::nullopt,
     "ОШИБКА! Коэффициент A1 для влажности задан неправильно"},
    {CoeffPage::Humi, "EditHumiCoeffB1", "-1.0001", std::nullopt,
     "ОШИБКА! Коэффициент B1 для влажности задан неправильно"},
    {CoeffPage::Humi, "EditHumiCoeffC1", "80.01", std::nullopt,
     "ОШИБКА! Коэффициент C1 для влажности задан неправильно"},
    {CoeffPage::Humi, "EditHumiCoeffA2", "3.01", std::nullopt,
     "ОШИБКА! Коэффициент A2 для влажности задан неправильно"},
    {CoeffPage::Humi, "EditHumiCoeffB2", "1.0001", std::nullopt,
     "ОШИБКА! Коэффициент B2 для влажности задан неправильно"},
    {CoeffPage::Humi, "EditHumiCoeffC2", "-80", -8000, "Запись всех коэффициентов для влажности успешно выполнена"},
    {CoeffPage::Humi, "EditHumiCoeffC2", "-80.01", std::nullopt,
     "ОШИБКА! Коэффициент C2 для влажности задан неправильно"},
};

TEST_F(CalibrationTest, WritesAcceptOrRefuseAtTheirOwnBoundaries)
{
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text
                     + (std::holds_alternative<SingleOpId>(c.op) ? " (own button)" : " (write-all)"));
        inst->clearJournal();

        OpResult result;
        std::vector<Sent> expected;
        if (const auto* single = std::get_if<SingleOpId>(&c.op)) {
            ASSERT_STREQ(SingleOpField(*single).objectName, c.field);
            result = CalibrationSingleWrite(*single, c.text, link, c.sep);
            if (c.sentRaw)
                expected = WithReadBack({Open(), Write(ParamOf(*single), *c.sentRaw), Close()});
        } else {
            const CoeffPage page = std::get<CoeffPage>(c.op);
            auto texts = BaselineTexts(page);
            ASSERT_EQ(texts.count(c.field), 1u);
            texts[c.field] = c.text;
            result = CalibrationWriteAll(page, texts, link, c.sep);
            if (c.sentRaw) {
                expected.push_back(Open());
                for (const Baseline& b : BaselineOf(page))
                    expected.push_back(Write(b.param, std::string(b.field) == c.field ? *c.sentRaw : b.raw));
                expected.push_back(Close());
                expected = WithReadBack(expected);
            }
        }

        EXPECT_EQ(sent(), expected);
        EXPECT_EQ(Lines(result), std::vector<std::string>{c.message});
        EXPECT_FALSE(result.errorBox);
        EXPECT_TRUE(result.fields.empty());
    }
}

TEST_F(CalibrationTest, WriteAllCommittedValuesReachTheInstrument)
{
    auto texts = BaselineTexts(CoeffPage::Humi);
    texts["EditHumiCoeffB2"] = "-0.5";
    const OpResult result = CalibrationWriteAll(CoeffPage::Humi, texts, link, '.');
    ASSERT_EQ(Lines(result), std::vector<std::string>{"Запись всех коэффициентов для влажности успешно выполнена"});
    EXPECT_EQ(sent().size(), 12u + 10u);  // the sequence, then each value read back
    EXPECT_EQ(inst->param(paramHumiCoeffB2), -5000);
    EXPECT_EQ(inst->param(paramHumiCoeffC1), 1700);
}

TEST_F(CalibrationTest, WriteAllReportsOnlyTheFirstFailingFieldAndSendsNothing)
{
    auto texts = BaselineTexts(CoeffPage::Humi);
    texts["EditHumiOffset"] = "5";  // valid
    texts["EditHumiSlope"] = "0";  // first failure
    texts["EditHumiCoeffAlfa2"] = "3";  // would fail too
    const OpResult result = CalibrationWriteAll(CoeffPage::Humi, texts, link, '.');
    EXPECT_EQ(Lines(result), std::vector<std::string>{"ОШИБКА! Усиление для влажности задано неправильно"});
    EXPECT_TRUE(inst->received().empty());
    EXPECT_EQ(inst->param(paramHumiOffset), 0);
}

TEST_F(CalibrationTest, ConversionErrorsComeBeforeAnyRangeTest)
{
    auto texts = BaselineTexts(CoeffPage::Humi);
    texts["EditHumiOffset"] = "25";  // out of range, but tested only after every conversion
    texts["EditHumiCoeffA2"] = "";
    const OpResult result = CalibrationWriteAll(CoeffPage::Humi, texts, link, '.');
    EXPECT_EQ(result.errorBox, "'' is not a valid floating point value");
    EXPECT_TRUE(result.log.empty());
    EXPECT_TRUE(result.fields.empty());
    EXPECT_TRUE(inst->received().empty());
}

TEST_F(CalibrationTest, ConversionErrorsOfSingleAndIntegerFields)
{
    const OpResult single = CalibrationSingleWrite(SingleOpId::TempOffset, "1-2", link, '.');
    EXPECT_EQ(single.errorBox, "'1-2' is not a valid floating point value");
    EXPECT_TRUE(single.log.empty());

    auto texts = BaselineTexts(CoeffPage::Humi);
    texts["EditHumiCoeffAlfa2"] = "1.5";  // Alfa takes integers only
    const OpResult all = CalibrationWriteAll(CoeffPage::Humi, texts, link, '.');
    EXPECT_EQ(all.errorBox, "'1.5' is not a valid integer value");
    EXPECT_TRUE(all.log.empty());
    EXPECT_TRUE(inst->received().empty());
}

TEST_F(CalibrationTest, ValuesReadAreWrittenBackUnchanged)
{
    inst->setParam(paramTempCoeffC1, 3050);  // 30.5: the digit filter could not type it
    inst->setParam(paramTempOffset, 5);  // 5E-5: exponent form
    inst->setParam(paramTempCoeffB1, -10000);
    const OpResult read = CalibrationReadAll(CoeffPage::Temp, link, ',');
    ASSERT_EQ(Lines(read), std::vector<std::string>{"Чтение всех коэффициентов для температуры успешно выполнено"});
    EXPECT_EQ(Texts(read), (std::vector<std::pair<std::string, std::string>>{
                               {"EditTempOffset", "5E-5"},
                               {"EditTempSlope", "0,995"},
                               {"EditTempCoeffA1", "0"},
                               {"EditTempCoeffB1", "-1"},
                               {"EditTempCoeffC1", "30,5"},
                               {"EditTempCoeffAlfa1", "2"},
                           }));

    std::map<std::string, std::string> texts;
    for (const auto& [name, text] : Texts(read))
        texts[name] = text;
    inst->clearJournal();
    const OpResult write = CalibrationWriteAll(CoeffPage::Temp, texts, link, ',');
    EXPECT_EQ(Lines(write), std::vector<std::string>{"Запись всех коэффициентов для температуры выполнена"});
    EXPECT_EQ(sent(), WithReadBack({Open(), Write(10, 5), Write(9, 995), Write(5, 0), Write(6, -10000), Write(7, 3050),
                                    Write(8, 2), Close()}));
}

TEST_F(CalibrationTest, HumidityReadAllFillsInTableOrderAndLogsOnce)
{
    const std::vector<std::pair<int, std::int32_t>> values{
        {25, -123456}, {24, 150}, {16, -899}, {17, 7}, {18, 8000}, {19, 1}, {20, -1}, {21, 10000}, {22, 5}, {23, -2},
    };
    for (const auto& [param, raw] : values)
        inst->setParam(static_cast<std::uint16_t>(param), raw);

    const OpResult result = CalibrationReadAll(CoeffPage::Humi, link, '.');

    std::vector<Sent> expected;
    for (const auto& [param, raw] : values)
        expected.push_back(Read(param));
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(Texts(result), (std::vector<std::pair<std::string, std::string>>{
                                 {"EditHumiOffset", "-12.3456"},
                                 {"EditHumiSlope", "1.5"},
                                 {"EditHumiCoeffA1", "-8.99"},
                                 {"EditHumiCoeffB1", "0.0007"},
                                 {"EditHumiCoeffC1", "80"},
                                 {"EditHumiCoeffAlfa1", "1"},
                                 {"EditHumiCoeffA2", "-0.01"},
                                 {"EditHumiCoeffB2", "1"},
                                 {"EditHumiCoeffC2", "0.05"},
                                 {"EditHumiCoeffAlfa2", "-2"},
                             }));
    EXPECT_EQ(Lines(result), std::vector<std::string>{"Чтения всех коэффициентов для влажности успешно выполнено"});
}

TEST_F(CalibrationTest, SingleReadsFillTheirFieldWithItsScale)
{
    struct Case {
        SingleOpId op;
        int param;
        std::int32_t raw;
        const char* field;
        const char* text;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {SingleOpId::TempOffset, 10, -7, "EditTempOffset", "-7E-5", "Чтение смещения для температуры успешно выполнено"},
        {SingleOpId::TempSlope, 9, 1000, "EditTempSlope", "1", "Чтение усиления для температуры успешно выполнено"},
        {SingleOpId::HumiOffset, 25, 15, "EditHumiOffset", "0.0015", "Чтение смещения для влажности успешно выполнено"},
        {SingleOpId::HumiSlope, 24, 99, "EditHumiSlope", "0.99", "Чтение усиления для влажности успешно выполнено"},
        {SingleOpId::PressOffset, 27, -2500, "EditPressOffset", "-2.5", "Чтение смещения для давлениия успешно выполнено"},
        {SingleOpId::PressSlope, 26, 101, "EditPressSlope", "1.01", "Чтение усиления для давлениия успешно выполнено"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        inst->clearJournal();
        inst->setParam(static_cast<std::uint16_t>(c.param), c.raw);
        const OpResult result = CalibrationSingleRead(c.op, link, '.');
        EXPECT_EQ(sent(), std::vector<Sent>{Read(c.param)});
        EXPECT_EQ(Texts(result), (std::vector<std::pair<std::string, std::string>>{{c.field, c.text}}));
        EXPECT_EQ(Lines(result), std::vector<std::string>{c.message});
    }
}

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
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.page));
            SCOPED_TRACE(static_cast<char>(sep));
            const OpResult result = FillCalibrationDefaults(c.page, defaults, sep);
            std::vector<std::pair<std::string, std::string>> expected;
            const auto fields = CalibrationFields(c.page);
            ASSERT_EQ(fields.size(), c.texts.size());
            for (std::size_t i = 0; i < fields.size(); ++i) {
                std::string text = c.texts[i];
                for (char& ch : text)
                    if (ch == '.')
                        ch = static_cast<char>(sep);
                expected.emplace_back(fields[i]->objectName, text);
            }
            EXPECT_EQ(Texts(result), expected);
            EXPECT_TRUE(result.log.empty());
        }
    }
}

// ---- Exchange failures ----

TEST_F(CalibrationTest, LinkLostInWriteAllStopsWithOneErrorLine)
{
    auto texts = BaselineTexts(CoeffPage::Temp);
    texts["EditTempOffset"] = "1";
    inst->unplugAfter(4);  // open and three parameters reach it
    const OpResult result = CalibrationWriteAll(CoeffPage::Temp, texts, link, '.');
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
    EXPECT_EQ(sent(), (std::vector<Sent>{Open(), Write(10, 100000), Write(9, 995), Write(5, 0)}));
    // Never closed, so nothing was committed.
    EXPECT_EQ(inst->param(paramTempOffset), 5000);
}

TEST_F(CalibrationTest, LinkLostInReadAllKeepsTheFieldsAlreadyRead)
{
    inst->setParam(paramHumiOffset, 12345);
    inst->setParam(paramHumiSlope, 110);
    inst->setParam(paramHumiCoeffA1, 5);
    inst->unplugAfter(3);
    const OpResult result = CalibrationReadAll(CoeffPage::Humi, link, '.');
    EXPECT_EQ(sent(), (std::vector<Sent>{Read(25), Read(24), Read(16)}));
    EXPECT_EQ(Texts(result), (std::vector<std::pair<std::string, std::string>>{
                                 {"EditHumiOffset", "1.2345"}, {"EditHumiSlope", "1.1"}, {"EditHumiCoeffA1", "0.05"}}));
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
}

TEST_F(CalibrationTest, SingleOperationsWithoutAnInstrumentFillNothing)
{
    inst->unplug();
    const OpResult read = CalibrationSingleRead(SingleOpId::PressSlope, link, '.');
    EXPECT_TRUE(read.fields.empty());
    EXPECT_EQ(Lines(read), std::vector<std::string>{kNoLink});

    const OpResult write = CalibrationSingleWrite(SingleOpId::PressSlope, "1", link, '.');
    EXPECT_EQ(Lines(write), std::vector<std::string>{kNoLink});
}

// A reply of fewer bytes than a report would leave our request's bytes in
// the value: it is a lost link, and no value is shown.
TEST_F(CalibrationTest, AShortReplyIsNoReply)
{
    inst->setParam(paramTempOffset, 123450);
    inst->setShortReplies(3);
    const OpResult result = CalibrationSingleRead(SingleOpId::TempOffset, link, '.');
    EXPECT_TRUE(result.fields.empty());
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
    EXPECT_EQ(result.outcome, Outcome::Failed);

    inst->setShortReplies(0);
    const OpResult whole = CalibrationSingleRead(SingleOpId::TempOffset, link, '.');
    EXPECT_EQ(Texts(whole), (std::vector<std::pair<std::string, std::string>>{{"EditTempOffset", "1.2345"}}));
}

TEST_F(CalibrationTest, NoReplyEndsAReadAllAtItsFirstRead)
{
    inst->setAnswering(false);
    const OpResult result = CalibrationReadAll(CoeffPage::Temp, link, '.');
    EXPECT_EQ(sent(), std::vector<Sent>{Read(10)});
    EXPECT_TRUE(result.fields.empty());
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
}

}  // namespace
}  // namespace limer::pages
