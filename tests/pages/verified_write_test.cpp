// Every operation that writes reads its values back: a write the instrument
// ignored (its guards differ from ours) or lost half-way is never reported
// as done.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/sim_instrument.h"
#include "page_values.h"
#include "pages/calibration.h"
#include "pages/general.h"
#include "pages/logger.h"
#include "pages/wifi.h"
#include "sent_reports.h"

namespace limer::pages {
namespace {

// Password of the Wi-Fi input; the ignored-write test checks that no log line of any operation
// contains it.
constexpr const char* kPassword = "secret-42";

using S = SettingId;

// Data-logger page values that a save accepts: the read-back test requires every operation here to
// end Done on a plain instrument.
SettingValues LoggerInput()
{
    return {
        {S::LogInterval, Choice{3}},  {S::LogTemperature, true},    {S::LogHumidity, false},
        {S::LogPressure, true},       {S::TLimitMin, Typed("-20")}, {S::TLimitMax, Typed("40")},
        {S::RHLimitMin, Typed("10")}, {S::RHLimitMax, Typed("90")}, {S::Clock, ClockDateTime{2026, 12, 17, 10, 20, 30}},
    };
}

// Address texts are given in the field's layout, each group padded with blanks to three positions,
// as the Wi-Fi page holds them.
SettingValues WiFiInput()
{
    return {
        {S::WiFiInterval, Choice{2}},
        {S::DeviceName, std::string("bench-7")},
        {S::NetName, std::string("lab")},
        {S::Password, std::string(kPassword)},
        {S::IPAddr, std::string("10.  0.  0. 17")},
        {S::Mask, std::string("255.255.255.  0")},
        {S::Gateway, std::string("10.  0.  0.  1")},
        {S::Port, Typed("9000")},
    };
}

// One writing operation, run against whatever instrument the fixture last attached to the link;
// successLine is the stamped line a completed run must log, null where it is not checked.
struct WriteOp {
    const char* name;
    std::function<OpResult(DeviceLink&)> run;
    const char* successLine;
};

std::vector<WriteOp> WriteOps()
{
    // Built once and kept for every call of WriteOps; the initialise lambda reaches this static
    // without capturing it.
    static const FactoryDefaults defaults = [] {
        FactoryDefaults d;
        d.LoadFactoryDefaults();
        return d;
    }();
    // Every humidity calibration setting typed as "1", copied into the write-all lambda by value.
    SettingValues humi;
    for (const Setting& s : CalibrationSettings(CalPage::Humi))
        humi[s.id] = Typed("1");
    return {
        {"data logger save", [](DeviceLink& l) { return SaveLogSettings(l, LoggerInput()); },
         "Запись настроек для регистратора данных успешно выполнена"},
        {"Wi-Fi save", [](DeviceLink& l) { return SaveWiFiSettings(l, WiFiInput()); },
         "Запись настроек для Wi-Fi успешно выполнена"},
        {"number write",
         [](DeviceLink& l) {
             return GeneralWriteNumber({{S::DeviceNumber, Typed("4321")}}, l);
         },
         "Запись номера прибора успешно выполнена"},
        {"initialise", [](DeviceLink& l) { return GeneralInitialise(defaults, l); },
         "Инициализация прибора успешно выполнена"},
        {"single write",
         [](DeviceLink& l) {
             return CalibrationSingleWrite(S::PressSlope, {{S::PressSlope, Typed("1.5")}}, l);
         },
         nullptr},
        {"write-all", [humi](DeviceLink& l) { return CalibrationWriteAll(CoeffPage::Humi, humi, l); }, nullptr},
    };
}

// Each call of Instrument adds a new simulated instrument and points the link at it, so one test
// can run several operations, each against an instrument with an empty journal.
class VerifiedWrite : public ::testing::Test {
protected:
    // An instrument whose every parameter differs from what any operation
    // writes, so that a write it ignores shows in the read-back.
    std::shared_ptr<SimInstrument> Instrument(SimInstrument::Options options = {})
    {
        auto inst = std::make_shared<SimInstrument>(options);
        // Covers parameters 0 through paramPort inclusive.
        for (std::uint16_t p = 0; p <= paramPort; ++p)
            inst->setParam(p, 7777);
        // count++ gives every instrument its own name ("sim:0", "sim:1", ...) within the one
        // transport.
        link.setHandle(transport.open(transport.add(inst, "sim:" + std::to_string(count++)), nullptr));
        return inst;
    }

    // Keeps only stamped lines, where the outcome messages are; unstamped lines, such as the
    // addresses a Wi-Fi save echoes, are dropped.
    static std::vector<std::string> Stamped(const OpResult& r)
    {
        std::vector<std::string> out;
        for (const LogLine& l : r.log)
            if (l.stamped)
                out.push_back(l.text);
        return out;
    }

    // Index of the first report read back: the first read after the close.
    static std::size_t FirstReadBack(const std::vector<Sent>& sent)
    {
        // With no close in the list, the index returned is one past the end.
        const auto close = std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.cmd == cmdWriteClose; });
        return static_cast<std::size_t>(close - sent.begin()) + 1;
    }

    SimTransport transport;
    DeviceLink link;
    int count = 0;
};

TEST_F(VerifiedWrite, AWriteTheInstrumentIgnoredEndsWithOneErrorLineAndNothingMore)
{
    SimInstrument::Options otherFirmware;
    otherFirmware.openGuard = 0x12345678;  // ours is the default: the writes are ignored
    for (const WriteOp& op : WriteOps()) {
        SCOPED_TRACE(op.name);
        auto inst = Instrument(otherFirmware);
        const OpResult r = op.run(link);

        EXPECT_EQ(Stamped(r), std::vector<std::string>{kNotTakenMessage});
        EXPECT_EQ(r.outcome, Outcome::Failed);
        const std::vector<Sent> sent = Decode(inst->received());
        // The first value read back differs: nothing is sent after it.
        const std::size_t first = FirstReadBack(sent);
        // Exactly one report follows the close: the first read-back, after which the mismatch
        // stops the operation.
        ASSERT_EQ(sent.size(), first + 1);
        EXPECT_EQ(sent.back().cmd, cmdReadParam);
        const auto firstWrite =
            std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.cmd == cmdWriteParam; });
        ASSERT_NE(firstWrite, sent.end());
        EXPECT_EQ(sent.back().param, firstWrite->param) << "the first parameter written is read back first";
        // Even the Wi-Fi save must not apply the network when its writes were not taken.
        EXPECT_EQ(inst->networkApplyCount(), 0);
        for (const LogLine& l : r.log)
            EXPECT_EQ(l.text.find(kPassword), std::string::npos) << l.text;
    }
}

// Each operation runs twice: a probe run on a plain instrument finds where the read-back starts,
// then a second instrument answers only the reports before it.
TEST_F(VerifiedWrite, AReadBackThatFailsIsALostLink)
{
    for (const WriteOp& op : WriteOps()) {
        SCOPED_TRACE(op.name);
        // Where the read-back starts, from a run that went through.
        auto probe = Instrument();
        const OpResult done = op.run(link);
        ASSERT_EQ(done.outcome, Outcome::Done);
        if (op.successLine) {
            EXPECT_EQ(Stamped(done), std::vector<std::string>{op.successLine});
        }
        const std::size_t first = FirstReadBack(Decode(probe->received()));

        auto inst = Instrument();
        // After this, exactly first reports are answered, so the first read-back is the first
        // report to go unanswered.
        inst->unplugAfter(static_cast<int>(first));
        const OpResult r = op.run(link);
        EXPECT_EQ(Stamped(r), std::vector<std::string>{kNoLinkMessage});
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_EQ(inst->networkApplyCount(), 0);
    }
}

// Drives the link directly: verifyWrites reads each written parameter back in the given order and
// stops at the first value that differs.
TEST_F(VerifiedWrite, ReadBackComparesEveryValueInTheOrderWritten)
{
    auto inst = Instrument();
    const ParamWrite writes[] = {{paramTempSlope, 990}, {paramTempOffset, -5}, {paramPressSlope, 42}};
    ASSERT_TRUE(link.writeSequence(writes));
    // Emptied so that Decode sees only the read-back reports.
    inst->clearJournal();
    EXPECT_EQ(link.verifyWrites(writes), WriteOutcome::Taken);
    EXPECT_EQ(Decode(inst->received()),
              (std::vector<Sent>{Read(paramTempSlope), Read(paramTempOffset), Read(paramPressSlope)}));

    // The instrument holds another value for the second: the third is not asked.
    inst->setParam(paramTempOffset, -6);
    inst->clearJournal();
    EXPECT_EQ(link.verifyWrites(writes), WriteOutcome::NotTaken);
    EXPECT_EQ(Decode(inst->received()), (std::vector<Sent>{Read(paramTempSlope), Read(paramTempOffset)}));
}

}  // namespace
}  // namespace limer::pages
