// One program at a time on an instrument: the lock of a path is held by one
// taker, names its holder to the next, goes with its holder, and is the
// instrument's own (another path is not held). Files stand in for device
// nodes; the lock treats both alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/discovery.h"
#include "device/instrument_lock.h"
#include "device/sim_instrument.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace limer {
namespace {

namespace fs = std::filesystem;

long long ThisPid()
{
#if defined(_WIN32)
    return ::GetCurrentProcessId();
#else
    return ::getpid();
#endif
}

struct LockFixture : ::testing::Test {
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("limer-lock-test-" + std::to_string(ThisPid()));
        fs::create_directories(dir);
        for (const char* name : {"hidraw0", "hidraw1"})
            std::ofstream(dir / name) << "";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string device(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(LockFixture, HeldByOneTakerWhoIsNamedToTheNext)
{
    const std::string holderName = "device_tests (PID " + std::to_string(ThisPid()) + ")";
    EXPECT_EQ(InstrumentLock::Holder(device("hidraw0")), std::nullopt);
    {
        auto first = InstrumentLock::Take(device("hidraw0"));
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->holdsSomething());
        EXPECT_EQ(InstrumentLock::Holder(device("hidraw0")), holderName);

        std::string holder;
        EXPECT_FALSE(InstrumentLock::Take(device("hidraw0"), &holder));
        EXPECT_EQ(holder, holderName);
        EXPECT_EQ(InstrumentBusyLine(holder),
                  "Прибор ЛИМЕР подключен, но с ним уже работает другая программа: " + holderName);

        // Another instrument is another lock.
        EXPECT_TRUE(InstrumentLock::Take(device("hidraw1")));
        // A lock handed on is still held.
        InstrumentLock moved = std::move(*first);
        EXPECT_FALSE(InstrumentLock::Take(device("hidraw0")));
    }
    EXPECT_TRUE(InstrumentLock::Take(device("hidraw0"))) << "released with its holder";
    EXPECT_EQ(InstrumentLock::Holder(device("hidraw0")), std::nullopt);
}

#if !defined(_WIN32)
// Where there is nothing to lock, the instrument's own open says why it fails.
TEST_F(LockFixture, PathThatCannotBeOpenedIsNotHeld)
{
    auto lock = InstrumentLock::Take(device("gone"));
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->holdsSomething());
}
#endif

// Simulated devices at the paths of real ones, as other programs would see them.
struct SharedTransport : SimTransport {
    bool sharedWithOtherPrograms() const override { return true; }
};

TEST_F(LockFixture, DiscoveryThatTakesLocksLeavesAHeldInstrumentAndSaysWhoHoldsIt)
{
    SharedTransport transport;
    DeviceLink link;
    Discovery discovery(transport, link, Discovery::Locks::Take);
    ASSERT_TRUE(discovery.LoadHidLibrary().empty());
    transport.add(std::make_shared<SimInstrument>(), device("hidraw0"));

    std::string holder;
    auto other = InstrumentLock::Take(device("hidraw0"), &holder);
    ASSERT_TRUE(other);
    const auto held = discovery.FindDevice();
    EXPECT_FALSE(held.found);
    EXPECT_EQ(held.log,
              std::vector<std::string>{InstrumentBusyLine("device_tests (PID " + std::to_string(ThisPid()) + ")")});
    EXPECT_EQ(transport.openCount(), 0) << "not opened while another program holds it";
    EXPECT_TRUE(discovery.FindDevice().log.empty()) << "said once";

    other.reset();
    EXPECT_TRUE(discovery.FindDevice().found);
    EXPECT_FALSE(InstrumentLock::Take(device("hidraw0"))) << "held while discovery holds it open";

    // Unplugged: closed, and the lock goes with it.
    transport.remove(device("hidraw0"));
    EXPECT_FALSE(discovery.FindDevice().found);
    EXPECT_TRUE(InstrumentLock::Take(device("hidraw0")));
}

TEST_F(LockFixture, SimulatedInstrumentsTakeNoLock)
{
    SimTransport transport;
    DeviceLink link;
    Discovery discovery(transport, link, Discovery::Locks::Take);
    ASSERT_TRUE(discovery.LoadHidLibrary().empty());
    transport.add(std::make_shared<SimInstrument>(), device("hidraw0"));
    auto other = InstrumentLock::Take(device("hidraw0"));
    ASSERT_TRUE(other);
    EXPECT_TRUE(discovery.FindDevice().found);
}

}  // namespace
}  // namespace limer
