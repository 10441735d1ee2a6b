#include <gtest/gtest.h>

#include "device/link.h"
#include "device/sim_instrument.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace limer {
namespace {

// One simulated instrument opened on a link, as an operation sees it.
struct LinkFixture : ::testing::Test {
    SimTransport transport;
    std::shared_ptr<SimInstrument> inst = std::make_shared<SimInstrument>();
    DeviceLink link;

    void SetUp() override
    {
        const std::string path = transport.add(inst);
        link.setHandle(transport.open(path, nullptr));
        ASSERT_TRUE(link.hasHandle());
    }
};

TEST_F(LinkFixture, ReadParamReturnsTheInstrumentsValue)
{
    inst->setParam(34, -5);
    EXPECT_EQ(link.readParam(34), -5);
    const auto j = inst->journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].kind, JournalEntry::Kind::Received);
    EXPECT_EQ(j[0].bytes[1], cmdReadParam);
    EXPECT_EQ(j[1].kind, JournalEntry::Kind::Sent);

    std::ostringstream hex;
    inst->writeJournal(hex);
    EXPECT_EQ(hex.str(),
              "> 00 05 22 00 00 00 00 00 00 00\n"
              "< 00 05 fb ff ff ff 00 00 00 00\n");
}

TEST_F(LinkFixture, WriteSequenceCommitsOnlyWithBothGuards)
{
    EXPECT_NE(kDefaultWriteOpenGuard, kDefaultWriteCloseGuard) << "one guard opens, another closes";
    const ParamWrite w[] = {{9, 1000}, {10, -7}};
    EXPECT_TRUE(link.writeSequence(w));
    EXPECT_EQ(inst->param(9), 1000);
    EXPECT_EQ(inst->param(10), -7);
    EXPECT_EQ(inst->received().size(), 4u);

    const ParamWrite again[] = {{9, 1}};
    link.setGuards(kDefaultWriteOpenGuard, kDefaultWriteCloseGuard + 1);
    EXPECT_TRUE(link.writeSequence(again));  // the firmware does not answer with an error
    EXPECT_EQ(inst->param(9), 1000) << "a wrong close guard must not commit";

    link.setGuards(kDefaultWriteOpenGuard + 1, kDefaultWriteCloseGuard);
    EXPECT_TRUE(link.writeSequence(again));
    EXPECT_EQ(inst->param(9), 1000) << "a wrong open guard must not open the sequence";

    EXPECT_TRUE(link.writeParam(9, 2));
    EXPECT_EQ(inst->param(9), 1000) << "a write outside a sequence changes nothing";
}

TEST_F(LinkFixture, FailedExchangesYieldNoValue)
{
    struct Case {
        const char* name;
        void (*fault)(SimInstrument&);
    };
    const Case cases[] = {
        {"unplugged", [](SimInstrument& i) { i.unplug(); }},
        {"no reply", [](SimInstrument& i) { i.setAnswering(false); }},
        {"short write", [](SimInstrument& i) { i.setShortWrites(true); }},
    };
    for (const Case& c : cases) {
        SimTransport t;
        auto i = std::make_shared<SimInstrument>();
        i->setParam(34, 77);
        DeviceLink l;
        l.setHandle(t.open(t.add(i), nullptr));
        c.fault(*i);
        Report request = l.reportBuffer();
        BuildReadParam(request, 34);
        EXPECT_EQ(l.readParam(34), std::nullopt) << c.name;
        // The buffer holds our own request, which must never be read as a value.
        EXPECT_EQ(l.reportBuffer()[1], cmdReadParam) << c.name;
        EXPECT_EQ(l.reportBuffer(), request) << c.name;
    }
}

TEST_F(LinkFixture, UnplugInTheMiddleOfAWriteSequenceStopsItAndCommitsNothing)
{
    inst->unplugAfter(2);  // open and the first write get through
    const ParamWrite w[] = {{5, 1}, {6, 2}, {7, 3}};
    EXPECT_FALSE(link.writeSequence(w));
    EXPECT_EQ(inst->received().size(), 2u);
    EXPECT_EQ(inst->param(5), 0);
    EXPECT_TRUE(link.handleFailed());
}

// A reply that did not come within the time-out may still come; the
// instrument answers in order, so it would come before the next request's.
TEST(LinkLateReply, IsNeverTakenForTheNextRequestsReply)
{
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        std::chrono::milliseconds late;  // waited for after its request
    } cases[] = {
        {"just after the time-out", kExchangeTimeout + 100ms},
        {"at the end of the wait for it", kExchangeTimeout + kLateReplyWait - kReplyWaitSlice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimTransport transport;
        auto inst = std::make_shared<SimInstrument>();
        DeviceLink link;
        link.setHandle(transport.open(transport.add(inst), nullptr));
        inst->setParam(30, 11);
        inst->setParam(31, 5);
        inst->answerLate(c.late);
        EXPECT_EQ(link.readParam(30), std::nullopt);
        EXPECT_EQ(link.readParam(31), 5) << "the late reply of parameter 30 was taken";
        EXPECT_EQ(link.readParam(30), 11);
    }
}

// What the kernel gives a reader once the instrument is gone: an error,
// also when a reply had come and was still waiting to be read.
TEST_F(LinkFixture, AReplyWaitingWhenTheInstrumentGoesIsLost)
{
    auto handle = transport.open("sim:0", nullptr);
    Report request{};
    BuildReadParam(request, 34);
    ASSERT_EQ(handle->write(request), static_cast<int>(kReportSize));
    inst->unplug();
    std::array<std::uint8_t, kReportSize - 1> reply{};
    EXPECT_EQ(handle->read(reply, 0), -1);
    EXPECT_EQ(handle->read(reply, 100), -1);
}

TEST_F(LinkFixture, InputWaitingBeforeTheFirstRequestIsDiscarded)
{
    Report stale{};
    stale[1] = cmdReadParam;
    PutU32(stale, 2, 999);
    inst->setReplyQueue({stale, stale});
    inst->setParam(0, 42);
    EXPECT_EQ(link.readParam(0), 42);
}

TEST_F(LinkFixture, EraseAndClockCommands)
{
    inst->setParam(34, 500);
    EXPECT_TRUE(link.eraseLog());
    EXPECT_EQ(inst->param(34), 0);
    EXPECT_TRUE(link.applyNetwork());
    EXPECT_EQ(inst->networkApplyCount(), 1);

    EXPECT_TRUE(link.setClock(ClockRecord{0, 0, 12, 5, 1, 3, 30}));
    const auto c = link.readClock();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->year, 30);
    EXPECT_EQ(c->month, 3);
    EXPECT_EQ(c->day, 1);
    EXPECT_EQ(c->weekday, 5);  // 1 March 2030 is a Friday

    inst->setClockReply(ClockRecord{1, 2, 3, 0, 31, 4, 25});
    EXPECT_EQ(link.readClock(), (ClockRecord{1, 2, 3, 0, 31, 4, 25}));
}

TEST_F(LinkFixture, ReadParamLeavesUnusedBytesOfTheLastReply)
{
    inst->setGarbageReplies(true);
    ASSERT_TRUE(link.readParam(1));
    const Report afterGarbage = link.reportBuffer();
    inst->setGarbageReplies(false);
    BuildReadParam(link.reportBuffer(), 7);
    EXPECT_TRUE(std::equal(afterGarbage.begin() + 4, afterGarbage.end(), link.reportBuffer().begin() + 4));

    // And so the instrument receives them in the next request.
    ASSERT_TRUE(link.readParam(7));
    const Report sent = inst->received().back();
    EXPECT_EQ(GetU16(sent, 2), 7);
    EXPECT_TRUE(std::equal(afterGarbage.begin() + 4, afterGarbage.end(), sent.begin() + 4));
}

// A handle that behaves as hidapi does and notes every call: writes take the
// report ID in byte 0, reads hand back the 9 bytes after it.
class ScriptedHandle : public HidHandle {
public:
    enum class Mode { Answer, Silent, WriteFails, ShortWrite, ReadFails, ShortReply };

    explicit ScriptedHandle(std::vector<std::string>& calls) : calls_(calls) {}

    Mode mode = Mode::Answer;
    std::deque<std::vector<std::uint8_t>> input;  // waiting to be read
    std::vector<std::vector<std::uint8_t>> written;

    int write(std::span<const std::uint8_t> data) override
    {
        calls_.push_back("write " + std::to_string(data.size()));
        written.emplace_back(data.begin(), data.end());
        if (mode == Mode::WriteFails)
            return -1;
        if (mode == Mode::ShortWrite)
            return static_cast<int>(data.size()) - 1;
        if (mode == Mode::Answer)
            input.push_back({data[1], 0x10, 0x27, 0x00, 0x00, 0xA6, 0xA7, 0xA8, 0xA9});
        if (mode == Mode::ShortReply)
            input.push_back({data[1], 0x10, 0x27});
        return static_cast<int>(data.size());
    }
    std::function<void(int timeoutMs)> onRead;  // runs inside each read

    int read(std::span<std::uint8_t> data, int timeoutMs) override
    {
        calls_.push_back("read " + std::to_string(data.size()) + " within " + std::to_string(timeoutMs));
        if (onRead)
            onRead(timeoutMs);
        if (mode == Mode::ReadFails && timeoutMs > 0)
            return -1;
        if (input.empty())
            return 0;
        const std::vector<std::uint8_t> reply = input.front();
        input.pop_front();
        std::copy(reply.begin(), reply.end(), data.begin());
        return static_cast<int>(reply.size());
    }

private:
    std::vector<std::string>& calls_;
};

struct ScriptedLink : ::testing::Test {
    std::vector<std::string> calls;
    ScriptedHandle* handle = nullptr;
    DeviceLink link;
    void SetUp() override
    {
        auto h = std::make_unique<ScriptedHandle>(calls);
        handle = h.get();
        link.setHandle(std::move(h));
    }
};

TEST_F(ScriptedLink, TenBytesOutWithReportIdZeroNineBytesBackAfterIt)
{
    link.reportBuffer().fill(0xEE);
    EXPECT_EQ(link.readParam(0x0122), 10000);
    ASSERT_EQ(handle->written.size(), 1u);
    EXPECT_EQ(handle->written[0],
              (std::vector<std::uint8_t>{0, cmdReadParam, 0x22, 0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(link.reportBuffer(), (Report{0, cmdReadParam, 0x10, 0x27, 0x00, 0x00, 0xA6, 0xA7, 0xA8, 0xA9}));
}

// Waiting input is drained with reads that do not wait, before the write;
// the reply is then awaited for 1 s, or 10 s for the erase, in slices short
// enough for a stop request to end the wait at once.
TEST_F(ScriptedLink, DrainsBeforeEachWriteAndWaitsOnlyAsLongAsTheCommandMay)
{
    struct Case {
        const char* name;
        bool (*run)(DeviceLink&);
        int waitMs;
    };
    const Case cases[] = {
        {"read param", [](DeviceLink& l) { return l.readParam(1).has_value(); }, 1000},
        {"read clock", [](DeviceLink& l) { return l.readClock().has_value(); }, 1000},
        {"set clock", [](DeviceLink& l) { return l.setClock(ClockRecord{}); }, 1000},
        {"write open", [](DeviceLink& l) { return l.writeOpen(); }, 1000},
        {"write param", [](DeviceLink& l) { return l.writeParam(1, 2); }, 1000},
        {"write close", [](DeviceLink& l) { return l.writeClose(); }, 1000},
        {"apply network", [](DeviceLink& l) { return l.applyNetwork(); }, 1000},
        {"erase", [](DeviceLink& l) { return l.eraseLog(); }, 10000},
    };
    const std::string slice = "read 9 within " + std::to_string(kReplyWaitSlice.count());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A handle of its own: the silent exchange of the case before leaves
        // a reply owed on the old one.
        auto fresh = std::make_unique<ScriptedHandle>(calls);
        handle = fresh.get();
        link.setHandle(std::move(fresh));
        handle->mode = ScriptedHandle::Mode::Answer;
        calls.clear();
        handle->input = {{0x05, 1, 2, 3, 4, 5, 6, 7, 8}, {0x05, 9, 9, 9, 9, 9, 9, 9, 9}};  // two stale replies
        EXPECT_TRUE(c.run(link));
        EXPECT_EQ(calls, (std::vector<std::string>{"read 9 within 0", "read 9 within 0", "read 9 within 0", "write 10",
                                                   slice}));
        EXPECT_TRUE(handle->input.empty());

        // No reply: the slices asked for add up to the command's whole wait.
        handle->mode = ScriptedHandle::Mode::Silent;
        calls.clear();
        EXPECT_FALSE(c.run(link));
        const auto write = std::find(calls.begin(), calls.end(), "write 10");
        ASSERT_NE(write, calls.end());
        int waited = 0;
        for (auto it = write + 1; it != calls.end(); ++it) {
            const int ms = std::stoi(it->substr(it->rfind(' ') + 1));
            EXPECT_LE(ms, kReplyWaitSlice.count());
            waited += ms;
        }
        EXPECT_EQ(waited, c.waitMs);
    }
}

// After a reply that did not come in time, the next exchange waits for it
// first, as long as kLateReplyWait, and drops it: it would come before the
// reply to the next request.
TEST_F(ScriptedLink, AfterAReplyThatDidNotComeTheNextExchangeWaitsForItFirst)
{
    const std::string slice = "read 9 within " + std::to_string(kReplyWaitSlice.count());
    const int wholeWait = static_cast<int>(kLateReplyWait / kReplyWaitSlice);
    const struct {
        const char* name;
        int comesAtSlice;  // 0: never
    } cases[] = {{"it comes in the third slice", 3}, {"it never comes", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_unique<ScriptedHandle>(calls);
        handle = fresh.get();
        link.setHandle(std::move(fresh));
        handle->mode = ScriptedHandle::Mode::Silent;
        EXPECT_FALSE(link.readParam(1));

        handle->mode = ScriptedHandle::Mode::Answer;
        calls.clear();
        int slices = 0;
        handle->onRead = [&](int timeoutMs) {
            if (timeoutMs > 0 && ++slices == c.comesAtSlice)
                handle->input.push_back({cmdReadParam, 0x99, 0x99, 0x99, 0x99, 0, 0, 0, 0});
        };
        EXPECT_EQ(link.readParam(1), 10000) << "the late reply's 0x99999999 was taken";
        const int waitedFirst = c.comesAtSlice ? c.comesAtSlice : wholeWait;
        std::vector<std::string> expected(static_cast<std::size_t>(waitedFirst), slice);
        expected.insert(expected.end(), {"read 9 within 0", "write 10", slice});
        EXPECT_EQ(calls, expected);
        handle->onRead = nullptr;
    }
}

// Closing the window while an exchange waits: the stop request ends the wait
// at the next slice, and nothing more is sent.
TEST_F(ScriptedLink, AStopRequestEndsTheWaitAndEveryExchangeAfterIt)
{
    handle->mode = ScriptedHandle::Mode::Silent;
    handle->onRead = [this](int timeoutMs) {
        if (timeoutMs > 0 && std::count(calls.begin(), calls.end(), calls.back()) == 3)
            link.requestStop();  // as the window's thread would, during the third slice
    };
    calls.clear();
    EXPECT_FALSE(link.eraseLog());
    const auto write = std::find(calls.begin(), calls.end(), "write 10");
    ASSERT_NE(write, calls.end());
    EXPECT_EQ(calls.end() - write - 1, 3) << "three slices of the erase's 10 s, then no more";

    calls.clear();
    EXPECT_FALSE(link.readParam(1));
    EXPECT_TRUE(calls.empty()) << "nothing is sent after the stop";
}

TEST_F(ScriptedLink, EveryWayAnExchangeFailsLeavesTheRequestAndNoValue)
{
    struct Case {
        const char* name;
        ScriptedHandle::Mode mode;
        bool handleFailed;  // the device is gone: discovery must open it anew
    };
    const Case cases[] = {
        {"write fails", ScriptedHandle::Mode::WriteFails, true},
        {"short write", ScriptedHandle::Mode::ShortWrite, false},
        {"read fails", ScriptedHandle::Mode::ReadFails, true},
        {"no reply in time", ScriptedHandle::Mode::Silent, false},
        {"reply shorter than a report", ScriptedHandle::Mode::ShortReply, false},
    };
    for (const Case& c : cases) {
        auto h = std::make_unique<ScriptedHandle>(calls);
        h->mode = c.mode;
        link.setHandle(std::move(h));
        Report request = link.reportBuffer();
        BuildReadParam(request, 34);
        EXPECT_EQ(link.readParam(34), std::nullopt) << c.name;
        EXPECT_EQ(link.reportBuffer(), request) << c.name;
        EXPECT_EQ(link.handleFailed(), c.handleFailed) << c.name;
    }
    link.closeHandle();
    EXPECT_FALSE(link.writeOpen()) << "no handle, no exchange";
}

}  // namespace
}  // namespace limer
