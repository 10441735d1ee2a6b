// The general service page against the simulated instrument.
#include "pages/general.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "device/sim_instrument.h"
#include "page_values.h"
#include "sent_reports.h"

namespace limer::pages {
namespace {

class GeneralPageTest : public ::testing::Test {
protected:
    // Each test starts with a simulated instrument reached through the simulated transport, and
    // with the factory defaults loaded for the initialise tests.
    GeneralPageTest()
    {
        link.setHandle(transport.open(transport.add(inst), nullptr));
        defaults.LoadFactoryDefaults();
    }

    // The instrument's journal of received reports, decoded into Sent entries in the order they
    // arrived; looping tests call clearJournal so each case sees only its own traffic.
    std::vector<Sent> sent() const { return Decode(inst->received()); }

    SimTransport transport;
    // The same instrument is handed to the transport and kept here, so tests can set its
    // parameters, unplug it and inspect its journal.
    std::shared_ptr<SimInstrument> inst = std::make_shared<SimInstrument>();
    DeviceLink link;
    FactoryDefaults defaults;
};

TEST_F(GeneralPageTest, ReadNumberShowsItsSign)
{
    // Zero, a positive, a negative and the 32-bit minimum; the expected text is std::to_string of
    // the number, sign included.
    for (std::int32_t number : {0, 123456, -42, INT32_MIN}) {
        SCOPED_TRACE(number);
        inst->clearJournal();
        inst->setParam(paramDeviceNumber, number);
        const OpResult result = GeneralReadNumber(link);
        // Parameter 0 holds the device number: a single read of it and nothing else.
        EXPECT_EQ(sent(), std::vector<Sent>{Read(0)});
        EXPECT_EQ(ShownNumbers(result),
                  (std::vector<std::pair<SettingId, std::string>>{{SettingId::DeviceNumber, std::to_string(number)}}));
        EXPECT_EQ(Lines(result), std::vector<std::string>{"Чтение номера прибора успешно выполнено"});
    }
}

TEST_F(GeneralPageTest, WriteNumberTakesAny32BitIntegerAndNothingElse)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;  // nullopt: conversion error
    };
    // The first four are zero and the edges of the 32-bit range; the rest (empty, one above the
    // top, trailing letters, a decimal point) must all be refused.
    const Case cases[] = {
        {"123456", 123456}, {"-2147483648", INT32_MIN},   {"2147483647", INT32_MAX}, {"0", 0},
        {"", std::nullopt}, {"2147483648", std::nullopt}, {"12a", std::nullopt},     {"1.5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        inst->clearJournal();
        const OpResult result = GeneralWriteNumber({{SettingId::DeviceNumber, Typed(c.text)}}, link);
        EXPECT_TRUE(result.updates.empty());
        if (c.value) {
            // The write sits between the open and close guards, and WithReadBack adds the reads
            // that check each written value.
            EXPECT_EQ(sent(), WithReadBack({Open(), Write(0, *c.value), Close()}));
            EXPECT_EQ(Lines(result), std::vector<std::string>{"Запись номера прибора успешно выполнена"});
            EXPECT_EQ(inst->param(paramDeviceNumber), *c.value);
        } else {
            // A text that fails to convert stops the operation before any report goes out, and the
            // message goes to the error box while the log stays empty.
            EXPECT_TRUE(sent().empty());
            EXPECT_TRUE(result.log.empty());
            EXPECT_EQ(result.errorBox, "'" + std::string(c.text) + "' is not a valid integer value");
        }
    }
}

TEST_F(GeneralPageTest, InitialiseWritesParametersZeroToTwentyFiveInOneSequence)
{
    inst->setParam(paramDeviceNumber, 777);
    inst->setParam(paramPressSlope, 150);
    inst->setParam(paramPressOffset, -3);
    inst->setParam(paramTLimitMin, -100);

    const OpResult result = GeneralInitialise(defaults, link);

    // Expected values for parameters 0 to 25 in order, written from the loaded factory defaults.
    const std::int32_t values[26] = {0,    1,    1, -3965, 1,  0,    -3, 3000, 2,   995,  5000, -20468, 367,
                                     -159, 1000, 8, -150,  50, 1700, 2,  90,   -10, 7000, 2,    100,    0};
    std::vector<Sent> expected{Open()};
    for (int n = 0; n < 26; ++n)
        expected.push_back(Write(n, values[n]));
    expected.push_back(Close());
    EXPECT_EQ(sent(), WithReadBack(expected));
    // Open, 26 writes and close make 28 reports; each of the 26 writes is then read back, giving
    // 54.
    EXPECT_EQ(sent().size(), 28u + 26u);
    EXPECT_EQ(Lines(result), std::vector<std::string>{"Инициализация прибора успешно выполнена"});
    EXPECT_TRUE(result.updates.empty());

    // The device number is parameter 0 and takes the first value, 0; the parameters checked below
    // keep what was set before the run.
    EXPECT_EQ(inst->param(paramDeviceNumber), 0);
    EXPECT_EQ(inst->param(paramPressSlope), 150);
    EXPECT_EQ(inst->param(paramPressOffset), -3);
    EXPECT_EQ(inst->param(paramTLimitMin), -100);
}

TEST_F(GeneralPageTest, InitialiseCutShortLogsOnlyTheError)
{
    inst->setParam(paramDeviceNumber, 777);
    // The link drops after ten reports, well inside the write sequence and before the close.
    inst->unplugAfter(10);
    const OpResult result = GeneralInitialise(defaults, link);
    EXPECT_EQ(sent().size(), 10u);
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
    // Without the close the instrument keeps its old number, so the writes that did arrive changed
    // nothing.
    EXPECT_EQ(inst->param(paramDeviceNumber), 777);
}

TEST_F(GeneralPageTest, LogMemWritesTheCounterThenReadsTheChannels)
{
    for (std::int32_t count : {0, 1024, -5}) {
        SCOPED_TRACE(count);
        inst->clearJournal();
        inst->setParam(paramLogMem, count);
        const OpResult result = GeneralReadLogMem(link);
        // Parameter 34 is read for the count shown in the log line, then parameter 31; nothing is
        // handed to the page.
        EXPECT_EQ(sent(), (std::vector<Sent>{Read(34), Read(31)}));
        EXPECT_EQ(Lines(result), std::vector<std::string>{"Чтение log mem " + std::to_string(count)});
        EXPECT_TRUE(result.updates.empty());
    }
}

TEST_F(GeneralPageTest, LogMemWithoutAReplyLogsTheErrorAlone)
{
    inst->unplug();
    EXPECT_EQ(Lines(GeneralReadLogMem(link)), std::vector<std::string>{kNoLink});

    inst->plug();
    inst->setParam(paramLogMem, 9);
    inst->unplugAfter(1);  // the counter comes back, the channel read does not
    // The counter's line is logged before the second read fails, so the log holds both lines in
    // that order.
    EXPECT_EQ(Lines(GeneralReadLogMem(link)), (std::vector<std::string>{"Чтение log mem 9", kNoLink}));
}

TEST_F(GeneralPageTest, ReadNumberWithoutAReplyFillsNothing)
{
    inst->unplug();
    const OpResult result = GeneralReadNumber(link);
    EXPECT_TRUE(result.updates.empty());
    EXPECT_EQ(Lines(result), std::vector<std::string>{kNoLink});
}

}  // namespace
}  // namespace limer::pages
