// The simulated firmware alone: a pure function of request, state and the
// host time handed in, so its rules are checked without any clock running.
#include "device/sim_firmware.h"

#include <gtest/gtest.h>

#include "device/guards.h"
#include "device/params.h"

namespace limer {
namespace {

using std::chrono::seconds;

// The host time handed to every call in these tests, in seconds; the firmware is given it and
// reads no clock of its own.
constexpr seconds kNoon2026{1797854400};  // 2026-12-21 12:00:00 (a Monday), as local time

// Returns a zeroed report after the given builder has written its request with this guard word
// into it, so one call makes an open or close request with any guard under test.
Report Request(void (*build)(Report&, std::uint32_t), std::uint32_t guard)
{
    Report r{};
    build(r, guard);
    return r;
}

TEST(SimFirmware, WritesTakeEffectOnlyBetweenTheRightGuards)
{
    struct Case {
        const char* name;
        std::uint32_t open;
        std::uint32_t close;
        std::int32_t after;
    };
    // Only the first row matches both guards the firmware was built with; in the other two the
    // parameter must still read 0 after the close. In every row the sequence must be closed
    // afterwards.
    const Case cases[] = {
        {"both guards right", kDefaultWriteOpenGuard, kDefaultWriteCloseGuard, 4321},
        {"wrong open guard", kDefaultWriteOpenGuard + 1, kDefaultWriteCloseGuard, 0},
        {"wrong close guard drops what was staged", kDefaultWriteOpenGuard, kDefaultWriteCloseGuard + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimFirmware fw(kDefaultWriteOpenGuard, kDefaultWriteCloseGuard);
        // Starting from a known 0 means that reading 0 after the close proves the staged 4321 was
        // not applied.
        fw.setParam(paramDeviceNumber, 0);
        fw.process(Request(BuildWriteOpen, c.open), kNoon2026);
        Report write{};
        BuildWriteParam(write, paramDeviceNumber, 4321);
        fw.process(write, kNoon2026);
        EXPECT_EQ(fw.param(paramDeviceNumber), 0) << "nothing before the close";
        fw.process(Request(BuildWriteClose, c.close), kNoon2026);
        EXPECT_EQ(fw.param(paramDeviceNumber), c.after);
        EXPECT_FALSE(fw.sequenceOpen());

        Report read{};
        BuildReadParam(read, paramDeviceNumber);
        // The value sent back in the read reply must equal what param() reports, so the reply path
        // and the stored state agree.
        EXPECT_EQ(ReplyValue(fw.process(read, kNoon2026)), c.after);
    }
}

TEST(SimFirmware, TheClockKeepsTheOffsetItWasSetTo)
{
    SimFirmware fw(kDefaultWriteOpenGuard, kDefaultWriteCloseGuard);
    const ClockRecord noon{0, 0, 12, 1, 21, 12, 26};
    // Before any set-clock request, the firmware reports the host time it was handed, with no
    // offset added.
    EXPECT_EQ(fw.clockAt(kNoon2026), noon) << "the host's time until it is set";

    Report set{};
    BuildSetClock(set, ClockRecord{30, 59, 23, 4, 31, 12, 26});  // 2026-12-31 23:59:30
    // Setting the clock keeps a difference from the host time given with the request, so later
    // reads move along with the host time passed in.
    fw.process(set, kNoon2026);
    // Ten days, 11 h 59 min 30 s ahead; 45 s later the year has turned.
    Report read{};
    BuildReadClock(read);
    // Fields run seconds, minutes, hours, weekday, day, month, two-digit year: 30 s plus 45 s
    // gives 15 s and carries through minute, hour, day and month, turning year 26 into 27 and
    // weekday 4 into 5.
    EXPECT_EQ(ReplyClock(fw.process(read, kNoon2026 + seconds{45})), (ClockRecord{15, 0, 0, 5, 1, 1, 27}));

    Report impossible{};
    BuildSetClock(impossible, ClockRecord{0, 0, 0, 1, 30, 2, 27});  // 30 February: ignored
    // An impossible day for its month is ignored, so the offset kept from the earlier set stays
    // and the same host time gives the same record.
    fw.process(impossible, kNoon2026);
    EXPECT_EQ(fw.clockAt(kNoon2026 + seconds{45}), (ClockRecord{15, 0, 0, 5, 1, 1, 27}));
}

TEST(SimFirmware, EraseAndNetworkApplyAreCounted)
{
    SimFirmware fw(kDefaultWriteOpenGuard, kDefaultWriteCloseGuard);
    // A new firmware starts with a log memory of 1024; one erase must bring it to 0.
    EXPECT_EQ(fw.param(paramLogMem), 1024);
    Report erase{};
    BuildEraseLog(erase);
    fw.process(erase, kNoon2026);
    Report apply{};
    BuildApplyNetwork(apply);
    fw.process(apply, kNoon2026);
    // The second identical apply must be counted again, not merged with the first.
    fw.process(apply, kNoon2026);
    EXPECT_EQ(fw.param(paramLogMem), 0);
    EXPECT_EQ(fw.eraseCount(), 1);
    EXPECT_EQ(fw.networkApplyCount(), 2);
}

}  // namespace
}  // namespace limer
