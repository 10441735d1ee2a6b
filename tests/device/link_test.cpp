#include <gtest/gtest.h>

#include "device/link.h"
#include "device/sim_instrument.h"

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
}

TEST_F(LinkFixture, WriteSequenceCommitsOnlyWithBothGuards)
{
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
        EXPECT_EQ(l.readParam(34), std::nullopt) << c.name;
        // The buffer holds our own request, which must never be read as a value.
        EXPECT_EQ(l.reportBuffer()[1], cmdReadParam) << c.name;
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

TEST_F(LinkFixture, LateReplyIsDrainedBeforeTheNextRequest)
{
    inst->setParam(30, 11);
    inst->setParam(31, 5);
    inst->answerLateOnce();
    EXPECT_EQ(link.readParam(30), std::nullopt);  // timed out; its reply turns up later
    EXPECT_EQ(link.readParam(31), 5) << "the stale reply of parameter 30 was taken";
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
}

}  // namespace
}  // namespace limer
