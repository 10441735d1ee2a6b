/*
 * Drives Discovery over a simulated transport, one FindDevice call per tick. It checks which
 * instrument is chosen, that a handle is kept across ticks, closed on unplug and opened anew on
 * replug, and that the series outlives the instrument. Discovery shares its handle with a
 * DeviceLink. A link operation that finds that handle dead at its first report reopens the same
 * instrument once. LoadHidLibrary must succeed before FindDevice. When it fails, FindDevice never
 * enumerates. Enumeration failures are logged every tick, open failures once per change.
 */
#include <gtest/gtest.h>

#include "device/discovery.h"
#include "device/params.h"
#include "device/sim_instrument.h"

namespace limer {
namespace {

// product defaults to kProductIdA; serial sets the instrument's serial.
std::shared_ptr<SimInstrument> Instrument(std::u32string serial, std::uint16_t product = kProductIdA)
{
    SimInstrument::Options o;
    o.serial = std::move(serial);
    o.productId = product;
    return std::make_shared<SimInstrument>(o);
}

// discovery keeps the transport and link declared above it. SetUp requires LoadHidLibrary to
// return no lines before any tick.
struct DiscoveryFixture : ::testing::Test {
    SimTransport transport;
    DeviceLink link;
    Discovery discovery{transport, link};
    void SetUp() override { ASSERT_TRUE(discovery.LoadHidLibrary().empty()); }
};

TEST_F(DiscoveryFixture, TakesTheFirstInstrumentAndSkipsOtherProducts)
{
    // One device has the right vendor and the wrong product, one the wrong vendor and the right
    // product; neither may be taken.
    transport.addForeign(kVendorId, 0x5740, "other");
    transport.addForeign(0x1234, kProductIdA, "other-vendor");
    // First to be added, so first taken, with product kProductIdB. Its serial gives series 23.
    auto first = Instrument(U"17000001", kProductIdB);
    auto second = Instrument(U"18000002");
    transport.add(first, "first");
    transport.add(second, "second");

    for (int tick = 0; tick < 3; ++tick) {
        const auto r = discovery.FindDevice();
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.series, 23);
        EXPECT_TRUE(r.log.empty());
    }
    // openCount counts every open; three ticks with the same instrument open it once.
    EXPECT_EQ(transport.openCount(), 1) << "the open handle is kept while the instrument stays";
    // The read goes through the handle discovery opened, so only first receives a report.
    ASSERT_TRUE(link.readParam(0));
    EXPECT_EQ(first->received().size(), 1u);
    EXPECT_TRUE(second->received().empty());
}

TEST_F(DiscoveryFixture, UnplugClosesAndReplugOpensAnew)
{
    auto inst = Instrument(U"18");
    transport.add(inst, "a");
    EXPECT_TRUE(discovery.FindDevice().found);
    EXPECT_EQ(transport.openHandles(), 1);

    inst->unplug();
    const auto gone = discovery.FindDevice();
    EXPECT_FALSE(gone.found);
    // The series of the instrument that left is still reported.
    EXPECT_EQ(gone.series, 24) << "the series is kept";
    EXPECT_EQ(transport.openHandles(), 0);
    EXPECT_FALSE(link.hasHandle());

    inst->plug();
    EXPECT_TRUE(discovery.FindDevice().found);
    // openCount is cumulative (two opens), openHandles counts those open now (one).
    EXPECT_EQ(transport.openCount(), 2);
    EXPECT_EQ(transport.openHandles(), 1);
}

TEST_F(DiscoveryFixture, HandleThatFailedIsReopened)
{
    auto inst = Instrument(U"18");
    transport.add(inst, "a");
    ASSERT_TRUE(discovery.FindDevice().found);
    inst->unplug();
    // The link fails on the dead handle; the next tick reopens, as openCount 2 shows.
    EXPECT_FALSE(link.readParam(0));  // the device went away between two ticks
    inst->plug();
    ASSERT_TRUE(discovery.FindDevice().found);
    EXPECT_EQ(transport.openCount(), 2);
    EXPECT_TRUE(link.readParam(0));
}

// Unplugged and plugged back between two ticks: the handle held is dead,
// and the instrument comes back at another path, as the kernel keeps the
// number of a node while a handle to it is open. The operation that finds
// the handle dead before its first report opens the same instrument once
// more; one that loses it later does not, nor does another instrument.
TEST_F(DiscoveryFixture, AHandleFoundDeadAtTheStartOfAnOperationIsReopenedOnce)
{
    struct Case {
        const char* name;
        int readsBeforeReplug;  // reports of the operation before the instrument is replaced
        const char32_t* comesBack;  // the serial number plugged in then; nullptr: nothing
        bool secondReadWorks;
    };
    // Only the first case loses the handle before any report of the operation and gets the same
    // serial back, so only it expects the second read to work.
    const Case cases[] = {
        {"replugged before the operation", 0, U"18", true},
        {"replugged in the middle of it", 1, U"18", false},
        {"gone for good", 0, nullptr, false},
        {"another instrument in its place", 0, U"17", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimTransport bus;
        DeviceLink ownLink;
        Discovery found{bus, ownLink};
        ASSERT_TRUE(found.LoadHidLibrary().empty());
        auto old = Instrument(U"18");
        // Without a path argument, add picks one and returns it.
        const std::string oldPath = bus.add(old);
        ASSERT_TRUE(found.FindDevice().found);

        // Marks the start of an operation; reads before the replug count as that operation's
        // reports.
        ownLink.beginOperation();
        for (int i = 0; i < c.readsBeforeReplug; ++i)
            ASSERT_TRUE(ownLink.readParam(0));
        old->unplug();
        bus.remove(oldPath);
        // Made even when nothing comes back, so the checks below can look at an instrument that
        // was never added.
        auto fresh = Instrument(c.comesBack ? c.comesBack : U"18");
        if (c.comesBack) {
            EXPECT_NE(bus.add(fresh), oldPath) << "the dead handle keeps its path taken";
        }

        fresh->setParam(paramDeviceNumber, 77);
        const auto value = ownLink.readParam(paramDeviceNumber);
        EXPECT_EQ(value.has_value(), c.secondReadWorks);
        if (c.secondReadWorks) {
            EXPECT_EQ(*value, 77);
            EXPECT_EQ(fresh->received().size(), 1u);
            // Reopened exactly once, and the next tick keeps that handle.
            EXPECT_EQ(bus.openCount(), 2);
            EXPECT_TRUE(found.FindDevice().found);
            EXPECT_EQ(bus.openCount(), 2) << "the next tick keeps the reopened handle";
        } else {
            EXPECT_TRUE(fresh->received().empty());
            // No second open: the read fails and fresh sees nothing.
            EXPECT_EQ(bus.openCount(), 1);
        }
    }
}

TEST_F(DiscoveryFixture, SeriesKeptWhenSerialUnreadable)
{
    auto inst = Instrument(U"18");
    transport.add(inst, "a");
    // Serial 18 gives series 24, which the unreadable instrument added below inherits.
    EXPECT_EQ(discovery.FindDevice().series, 24);
    inst->unplug();
    discovery.FindDevice();
    SimInstrument::Options o;
    o.serialReadable = false;
    transport.add(std::make_shared<SimInstrument>(o), "b");
    const auto r = discovery.FindDevice();
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.series, 24);
}

TEST_F(DiscoveryFixture, EnumerationFailureLogsEveryTickButNoDeviceDoesNot)
{
    EXPECT_TRUE(discovery.FindDevice().log.empty());
    // With no device the log is empty; once enumeration fails, the same line comes on every tick.
    transport.setEnumerationFails(true);
    for (int tick = 0; tick < 2; ++tick) {
        const auto r = discovery.FindDevice();
        EXPECT_FALSE(r.found);
        EXPECT_EQ(r.log, std::vector<std::string>{"Failed to open handle to HID device set"});
    }
}

TEST_F(DiscoveryFixture, CannotOpenIsSaidOncePerChange)
{
    auto inst = Instrument(U"18");
    transport.add(inst, "a");
    // accessDenied gives the no-access line regardless of reason; the reason is shown only when it
    // is false.
    transport.setOpenFailure("a", OpenFailure{true, "Permission denied"});
    const auto first = discovery.FindDevice();
    EXPECT_FALSE(first.found);
    EXPECT_EQ(first.log,
              std::vector<std::string>{"Прибор ЛИМЕР подключен, но открыть его не удалось: нет доступа к устройству"});
    // The same failure again is not repeated.
    EXPECT_TRUE(discovery.FindDevice().log.empty());

    transport.setOpenFailure("a", OpenFailure{false, "Device or resource busy"});
    EXPECT_EQ(discovery.FindDevice().log,
              std::vector<std::string>{"Прибор ЛИМЕР подключен, но открыть его не удалось: Device or resource busy"});

    transport.setOpenFailure("a", std::nullopt);
    EXPECT_TRUE(discovery.FindDevice().found);
    // Set before the unplug so that, once plugged back, the open fails with access denied and the
    // line is said again.
    transport.setOpenFailure("a", OpenFailure{true, ""});
    inst->unplug();
    discovery.FindDevice();
    inst->plug();
    EXPECT_EQ(discovery.FindDevice().log.size(), 1u) << "said again after the instrument came back";
}

// Counts the enumerations: without its library, discovery must not call it.
struct CountingTransport : SimTransport {
    // Counts enumerate calls, so the test can show that a failed library load never leads to one.
    int enumerations = 0;
    std::optional<std::vector<HidDeviceInfo>> enumerate(std::uint16_t vendorId) override
    {
        ++enumerations;
        return SimTransport::enumerate(vendorId);
    }
};

TEST(DiscoveryWithoutLibrary, LogsTwoLinesAndNeverFinds)
{
    CountingTransport transport;
    // Initialise fails, so LoadHidLibrary returns its two lines. After that, ticks stay silent and
    // never enumerate or open.
    transport.setInitialiseFails(true);
    transport.add(std::make_shared<SimInstrument>());
    DeviceLink link;
    Discovery discovery(transport, link);
    EXPECT_EQ(discovery.LoadHidLibrary(), (std::vector<std::string>{"Failed to load libhidapi-hidraw.so.0",
                                                                    "Couldn't find one or more HID entry points"}));
    for (int tick = 0; tick < 3; ++tick) {
        const auto r = discovery.FindDevice();
        EXPECT_FALSE(r.found);
        EXPECT_TRUE(r.log.empty()) << "the two lines come once, at start";
    }
    EXPECT_EQ(transport.openCount(), 0);
    EXPECT_EQ(transport.enumerations, 0);
}

}  // namespace
}  // namespace limer
