// The device link on the real USB path: hidapi, /dev/hidraw*, the kernel's
// HID core and uhid, with virtual instruments in the place of instruments on
// a cable. Run as root inside the kernel stage's virtual machine
// (scripts/test-kernel.sh); it needs /dev/uhid.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "device/discovery.h"
#include "device/hidapi_transport.h"
#include "device/link.h"
#include "device/params.h"
#include "device/series.h"
#include "virtual/virtual_instrument.h"

namespace limer {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using virt::VirtualInstrument;
using Bytes = std::vector<std::uint8_t>;

// The kernel of a virtual machine without acceleration is slow to make nodes.
constexpr auto kNodeWait = 20s;

// Counts the opens, to see how often discovery and the link open a path.
struct CountingTransport : HidapiTransport {
    int opens = 0;
    std::unique_ptr<HidHandle> open(const std::string& path, OpenFailure* failure) override
    {
        ++opens;
        return HidapiTransport::open(path, failure);
    }
};

struct Traced {
    std::vector<Report> sent;
    std::vector<Report> received;
    void attach(DeviceLink& link)
    {
        link.setTraceSink(
            [this](TraceDirection d, const Report& r) { (d == TraceDirection::Sent ? sent : received).push_back(r); });
    }
};

class UsbPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::access("/dev/uhid", W_OK), 0) << "needs /dev/uhid: root and the uhid module";
        ASSERT_TRUE(transport_.initialise());
    }

    VirtualInstrument& plug(VirtualInstrument::Options o = {})
    {
        instruments_.push_back(std::make_unique<VirtualInstrument>(std::move(o)));
        VirtualInstrument& made = *instruments_.back();
        std::string error;
        EXPECT_TRUE(made.start(&error)) << error;
        return made;
    }
    static std::string node(const VirtualInstrument& instrument)
    {
        const auto path = instrument.waitForNode(kNodeWait);
        EXPECT_TRUE(path) << "no hidraw node for " << instrument.options().serial;
        return path.value_or("");
    }
    // A link over a freshly opened handle to the instrument.
    std::unique_ptr<DeviceLink> linkTo(const VirtualInstrument& instrument)
    {
        auto link = std::make_unique<DeviceLink>();
        OpenFailure failure;
        auto handle = transport_.open(node(instrument), &failure);
        EXPECT_TRUE(handle) << failure.reason;
        link->setHandle(std::move(handle));
        return link;
    }

    CountingTransport transport_;
    std::vector<std::unique_ptr<VirtualInstrument>> instruments_;
};

VirtualInstrument::Options Serial(std::string serial, std::uint16_t product = kProductIdA)
{
    VirtualInstrument::Options o;
    o.serial = std::move(serial);
    o.productId = product;
    return o;
}

Bytes AsReceived(const Report& r) { return Bytes(r.begin(), r.end()); }

TEST_F(UsbPath, EnumerationShowsEachInstrumentsProductSerialAndSeries)
{
    struct Case {
        const char* serial;
        std::uint16_t product;
        std::uint16_t series;  // 0: not one of ours, not listed
    };
    const Case cases[] = {
        {"18000001", kProductIdA, 24},
        {"17000002", kProductIdB, 23},
        {"1A000003", kProductIdA, 26},
        {"18000004", 0x5740, 0},
    };
    std::vector<std::string> nodes;
    for (const Case& c : cases)
        nodes.push_back(node(plug(Serial(c.serial, c.product))));

    const auto list = ListInstruments(transport_);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 3u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].serial);
        const InstrumentEntry* found = nullptr;
        for (const InstrumentEntry& e : *list)
            if (e.path == nodes[i])
                found = &e;
        if (cases[i].series == 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->productId, cases[i].product);
        ASSERT_TRUE(found->serialNumber);
        EXPECT_EQ(*found->serialNumber, std::u32string(cases[i].serial, cases[i].serial + 8));
        EXPECT_EQ(found->series, cases[i].series);
    }
}

// Each command crosses the kernel as the ten bytes the link built, report ID
// 0 first, and the reply the link reads is the instrument's nine bytes.
TEST_F(UsbPath, EveryCommandCrossesTheKernelWholeAndItsReplyIsRead)
{
    VirtualInstrument::Options o = Serial("18000001");
    o.params = {{paramTLimitMin, -125}, {paramLogMem, 1024}};
    VirtualInstrument& instrument = plug(o);
    auto link = linkTo(instrument);
    Traced traced;
    traced.attach(*link);

    const ClockRecord newYear{0, 0, 12, 7, 1, 1, 23};
    const struct {
        const char* name;
        std::function<bool(DeviceLink&)> run;
        std::function<void()> check;
    } cases[] = {
        {"cmdReadParam", [](DeviceLink& l) { return l.readParam(paramTLimitMin) == -125; }, [] {}},
        {"cmdReadClock",
         [&](DeviceLink& l) {
             const auto clock = l.readClock();
             return clock && clock->year == instrument.clockNow().year && clock->month == instrument.clockNow().month;
         },
         [] {}},
        {"cmdSetClock", [&](DeviceLink& l) { return l.setClock(newYear); },
         [&] {
             const ClockRecord now = instrument.clockNow();
             EXPECT_EQ(std::tie(now.year, now.month, now.day, now.hour),
                       std::tie(newYear.year, newYear.month, newYear.day, newYear.hour));
         }},
        {"a write sequence",
         [](DeviceLink& l) {
             const ParamWrite writes[] = {{paramTLimitMax, 355}, {paramRHLimitMin, 50}};
             return l.writeSequenceVerified(writes) == WriteOutcome::Taken;
         },
         [&] {
             EXPECT_EQ(instrument.param(paramTLimitMax), 355);
             EXPECT_EQ(instrument.param(paramRHLimitMin), 50);
         }},
        {"cmdEraseLog", [](DeviceLink& l) { return l.eraseLog(); },
         [&] { EXPECT_EQ(instrument.param(paramLogMem), 0); }},
        {"cmdApplyNetwork", [](DeviceLink& l) { return l.applyNetwork(); }, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        instrument.clearJournal();
        traced.sent.clear();
        traced.received.clear();
        EXPECT_TRUE(c.run(*link));
        c.check();

        const auto journal = instrument.journal();
        std::vector<Bytes> got;
        std::vector<Bytes> answered;
        for (const virt::Traffic& t : journal)
            (t.kind == virt::Traffic::Kind::Received ? got : answered).push_back(t.bytes);
        ASSERT_EQ(got.size(), traced.sent.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], AsReceived(traced.sent[i])) << "report " << i;
        ASSERT_EQ(answered.size(), traced.received.size());
        for (std::size_t i = 0; i < answered.size(); ++i) {
            EXPECT_EQ(answered[i].size(), virt::kWireReportSize);
            EXPECT_EQ(answered[i], Bytes(traced.received[i].begin() + 1, traced.received[i].end()));
        }
    }
}

TEST_F(UsbPath, AReplyThatNeverComesFailsAfterTheTimeOutAndTheNextExchangeWorks)
{
    VirtualInstrument& instrument = plug();
    auto link = linkTo(instrument);
    instrument.setParam(paramPort, 8899);

    instrument.setAnswering(false);
    const auto started = Clock::now();
    EXPECT_FALSE(link->readParam(paramPort));
    const auto waited = Clock::now() - started;
    EXPECT_GE(waited, kExchangeTimeout);
    EXPECT_LT(waited, 3 * kExchangeTimeout) << "slices of a busy virtual machine run long, not this long";
    EXPECT_EQ(link->reportBuffer()[1], cmdReadParam) << "the request is still in the buffer";
    EXPECT_FALSE(link->handleFailed()) << "a silent instrument is not a gone one";

    instrument.setAnswering(true);
    EXPECT_EQ(link->readParam(paramPort), 8899);
}

TEST_F(UsbPath, ALateReplyIsNotTakenForTheNextRequestsReply)
{
    VirtualInstrument& instrument = plug();
    auto link = linkTo(instrument);
    instrument.setParam(paramTLimitMin, -111);
    instrument.setParam(paramTLimitMax, 222);

    const struct {
        const char* name;
        std::chrono::milliseconds comesAfter;  // once the exchange has given up
        std::chrono::milliseconds nextAfter;  // the next request, likewise
    } cases[] = {
        {"it comes before the next request", 0ms, 300ms},
        {"it comes while the next request waits", 300ms, 0ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        instrument.holdReplies();
        EXPECT_FALSE(link->readParam(paramTLimitMin));
        instrument.releaseReplies(c.comesAfter);
        std::this_thread::sleep_for(c.nextAfter);
        const auto value = link->readParam(paramTLimitMax);
        EXPECT_NE(value, -111) << "the late reply was taken as this one's";
        if (value) {
            EXPECT_EQ(*value, 222);
        }
        EXPECT_EQ(link->readParam(paramTLimitMax), 222) << "and the one after it is right";
    }
}

// Debian 12's Linux 6.1 drops an input report shorter than the descriptor
// says ("Event data for report 0 was too short (9 vs 5)"), so to the
// program it is a reply that never comes; where a kernel hands it on short,
// the link refuses it. Either way it is no reply, and the next exchange is
// not disturbed by it.
TEST_F(UsbPath, AShortInputReportIsNoReply)
{
    VirtualInstrument& instrument = plug();
    auto link = linkTo(instrument);
    instrument.setParam(paramPort, 8899);
    instrument.setShortReplies(5);
    EXPECT_FALSE(link->readParam(paramPort));
    EXPECT_EQ(link->reportBuffer()[1], cmdReadParam) << "the request is still in the buffer";
    instrument.setShortReplies(0);
    EXPECT_EQ(link->readParam(paramPort), 8899);
    EXPECT_EQ(link->readParam(paramPort), 8899);
}

TEST_F(UsbPath, UnpluggedInTheMiddleOfARead)
{
    VirtualInstrument& instrument = plug();
    auto link = linkTo(instrument);
    instrument.setUnplugAfter(0);
    const auto started = Clock::now();
    EXPECT_FALSE(link->readParam(paramPort));
    EXPECT_LT(Clock::now() - started, kExchangeTimeout) << "the wait ends with the device";
    EXPECT_TRUE(link->handleFailed());
    EXPECT_FALSE(instrument.plugged());

    const auto again = Clock::now();
    EXPECT_FALSE(link->readParam(paramPort));
    EXPECT_LT(Clock::now() - again, kExchangeTimeout / 2) << "a gone device fails at once";
    EXPECT_EQ(instrument.received().size(), 1u);
}

// What the kernel gives a held handle once the device is gone: every read
// and write fails, and a reply that was waiting is lost with it.
TEST_F(UsbPath, AHandleOfAnUnpluggedInstrumentFailsAndLosesAWaitingReply)
{
    VirtualInstrument& instrument = plug();
    OpenFailure failure;
    auto handle = transport_.open(node(instrument), &failure);
    ASSERT_TRUE(handle) << failure.reason;
    Report request{};
    BuildReadParam(request, paramPort);
    ASSERT_EQ(handle->write(request), static_cast<int>(kReportSize));
    for (int i = 0; i < 500 && instrument.journal().size() < 2; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(instrument.journal().size(), 2u) << "the reply is on its way";
    instrument.unplug();

    std::array<std::uint8_t, kReportSize - 1> into{};
    EXPECT_EQ(handle->read(into, 0), -1);
    EXPECT_EQ(handle->read(into, 100), -1);
    EXPECT_EQ(handle->write(request), -1);
}

TEST_F(UsbPath, UnpluggedInTheMiddleOfAWriteSequence)
{
    VirtualInstrument& instrument = plug();
    auto link = linkTo(instrument);
    const std::int32_t before = instrument.param(paramTLimitMax);
    instrument.setUnplugAfter(2);  // cmdWriteOpen, the first cmdWriteParam, then gone
    const ParamWrite writes[] = {{paramTLimitMax, before + 10}, {paramTLimitMin, -10}, {paramRHLimitMax, 90}};
    const auto started = Clock::now();
    EXPECT_EQ(link->writeSequenceVerified(writes), WriteOutcome::LinkLost);
    EXPECT_LT(Clock::now() - started, kExchangeTimeout);
    EXPECT_EQ(instrument.received().size(), 3u) << "nothing is sent after the report that found it gone";
    EXPECT_EQ(instrument.param(paramTLimitMax), before) << "an unclosed sequence changes nothing";
}

// Unplugged and plugged back between two discovery ticks: the first exchange
// of the next operation finds the handle dead and opens the instrument once
// more; the tick after it keeps that handle.
TEST_F(UsbPath, PluggedBackBetweenTwoTicksTheDeadHandleIsReopenedOnce)
{
    VirtualInstrument& instrument = plug(Serial("18000001"));
    const std::string first = node(instrument);
    DeviceLink link;
    Discovery discovery(transport_, link);
    ASSERT_TRUE(discovery.LoadHidLibrary().empty());
    ASSERT_TRUE(discovery.FindDevice().found);
    const int opens = transport_.opens;

    instrument.unplug();
    ASSERT_TRUE(instrument.plug());
    const std::string second = node(instrument);
    instrument.setParam(paramDeviceNumber, 77);

    link.beginOperation();
    EXPECT_EQ(link.readParam(paramDeviceNumber), 77) << "first node " << first << ", then " << second;
    EXPECT_EQ(transport_.opens, opens + 1);
    const auto tick = discovery.FindDevice();
    EXPECT_TRUE(tick.found);
    EXPECT_EQ(transport_.opens, opens + 1) << "the reopened handle is kept";
    EXPECT_EQ(link.readParam(paramDeviceNumber), 77);
}

TEST_F(UsbPath, TwoInstrumentsAtOnceEachAnswersItsOwn)
{
    VirtualInstrument& a = plug(Serial("18000001"));
    VirtualInstrument& b = plug(Serial("17000002", kProductIdB));
    a.setParam(paramDeviceNumber, 1001);
    b.setParam(paramDeviceNumber, 2002);
    auto linkA = linkTo(a);
    auto linkB = linkTo(b);

    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(linkA->readParam(paramDeviceNumber), 1001 + round);
        EXPECT_EQ(linkB->readParam(paramDeviceNumber), 2002 + round);
        const ParamWrite toA[] = {{paramDeviceNumber, 1001 + round + 1}};
        const ParamWrite toB[] = {{paramDeviceNumber, 2002 + round + 1}};
        EXPECT_EQ(linkA->writeSequenceVerified(toA), WriteOutcome::Taken);
        EXPECT_EQ(linkB->writeSequenceVerified(toB), WriteOutcome::Taken);
    }
    // Three rounds of one read and a verified write of one value: 1 + 3 + 1.
    EXPECT_EQ(a.received().size(), 15u);
    EXPECT_EQ(b.received().size(), 15u);
}

}  // namespace
}  // namespace limer
