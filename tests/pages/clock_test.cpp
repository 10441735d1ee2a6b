// The instrument's clock followed as a plain calendar clock: the same pickers
// in every time zone, summer time or not, and no drift over repeated Read
// and Save against the simulated firmware's clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "device/report.h"
#include "device/sim_firmware.h"
#include "pages/clock.h"

namespace limer::pages {

void PrintTo(const ClockDateTime& t, std::ostream* os)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    *os << text;
}

namespace {

using namespace std::chrono;

// A moment given in UTC, to the millisecond.
SystemTime Utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0)
{
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

// The process runs in the zone named while it lives (the C library reads TZ).
class Zone {
public:
    explicit Zone([[maybe_unused]] const char* name)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
#if !defined(_WIN32)
        setenv("TZ", name, 1);
        tzset();
#endif
    }
    ~Zone()
    {
#if !defined(_WIN32)
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

private:
    std::optional<std::string> old_;
};

#if defined(_WIN32)
#define LIMER_NEEDS_ZONES() GTEST_SKIP() << "time zones by name are POSIX"
#else
#define LIMER_NEEDS_ZONES() (void)0
#endif

const char* const kZones[] = {"Europe/Riga", "UTC", "Asia/Kolkata", "Australia/Adelaide", "America/St_Johns"};

// A reading taken in the computer's summer-time change (Riga, 31.03.2024:
// 03:00 local does not exist, the clocks go from 02:59:59 to 04:00:00;
// 27.10.2024: 03:00..03:59 comes twice) follows on by real seconds in every
// zone, whatever the computer's own clock does meanwhile.
TEST(InstrumentClock, FollowsTheSameInEveryZone)
{
    LIMER_NEEDS_ZONES();
    struct Case {
        const char* what;
        ClockDateTime reading;
        SystemTime readAt;
        SystemTime now;
        ClockDateTime shown;
    };
    // clang-format off
    const Case cases[] = {
        {"before the spring gap, 2.5 s on", {2024, 3, 31, 2, 59, 58}, Utc(2024, 3, 31, 0, 59, 58, 300), Utc(2024, 3, 31, 1, 0, 0, 800), {2024, 3, 31, 3, 0, 0}},
        {"inside the spring gap", {2024, 3, 31, 3, 30, 0}, Utc(2024, 3, 31, 1, 30, 0, 0), Utc(2024, 3, 31, 1, 30, 1, 999), {2024, 3, 31, 3, 30, 1}},
        {"in the autumn hour, first time, an hour on", {2024, 10, 27, 3, 30, 0}, Utc(2024, 10, 27, 0, 30, 0, 0), Utc(2024, 10, 27, 1, 30, 0, 0), {2024, 10, 27, 4, 30, 0}},
        {"in the autumn hour, second time", {2024, 10, 27, 3, 30, 0}, Utc(2024, 10, 27, 1, 30, 0, 500), Utc(2024, 10, 27, 1, 30, 5, 400), {2024, 10, 27, 3, 30, 5}},
        {"the computer far from the reading", {2024, 3, 31, 2, 59, 58}, Utc(2031, 7, 1, 12, 0, 0, 999), Utc(2031, 7, 1, 12, 0, 3, 0), {2024, 3, 31, 3, 0, 1}},
        {"across a new year", {2099, 12, 31, 23, 59, 59}, Utc(2025, 1, 1, 0, 0, 0, 0), Utc(2025, 1, 1, 0, 0, 1, 0), {2100, 1, 1, 0, 0, 0}},
        {"a leap day", {2024, 2, 28, 23, 59, 59}, Utc(2024, 6, 1, 0, 0, 0, 10), Utc(2024, 6, 1, 0, 0, 1, 10), {2024, 2, 29, 0, 0, 0}},
    };
    // clang-format on
    for (const char* zone : kZones) {
        const Zone z(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.what);
            EXPECT_EQ((InstrumentClock{c.reading, c.readAt}.at(c.now)), c.shown);
        }
    }
}

// How far the instrument is from the computer's clock as the operator sees
// it on the wall: plain calendar seconds, summer time included.
TEST(InstrumentClock, OffsetFromTheComputersLocalTime)
{
    LIMER_NEEDS_ZONES();
    struct Case {
        const char* zone;
        ClockDateTime reading;
        SystemTime readAt;
        long long offset;
    };
    // clang-format off
    const Case cases[] = {
        {"Europe/Riga", {2024, 3, 31, 2, 59, 58}, Utc(2024, 3, 31, 0, 59, 58, 300), 0},
        // The instrument in the skipped hour: the computer already shows 04:30.
        {"Europe/Riga", {2024, 3, 31, 3, 30, 0}, Utc(2024, 3, 31, 1, 30, 0, 0), -3600},
        {"Europe/Riga", {2024, 3, 31, 4, 0, 0}, Utc(2024, 3, 31, 1, 0, 0, 0), 0},
        // The autumn hour, both times round: the computer shows 03:30 twice.
        {"Europe/Riga", {2024, 10, 27, 3, 30, 0}, Utc(2024, 10, 27, 0, 30, 0, 0), 0},
        {"Europe/Riga", {2024, 10, 27, 3, 30, 0}, Utc(2024, 10, 27, 1, 30, 0, 0), 0},
        {"Europe/Riga", {2024, 1, 15, 12, 0, 0}, Utc(2024, 1, 15, 10, 0, 0, 999), 0},
        {"UTC", {2024, 3, 31, 2, 59, 58}, Utc(2024, 3, 31, 0, 59, 58, 300), 2 * 3600},
        {"Asia/Kolkata", {2024, 3, 31, 6, 29, 58}, Utc(2024, 3, 31, 0, 59, 58, 300), 0},
        {"Asia/Kolkata", {2024, 3, 31, 2, 59, 58}, Utc(2024, 3, 31, 0, 59, 58, 300), -(3 * 3600 + 1800)},
        // Adelaide leaves summer time on 07.04.2024 at 03:00 (+10:30 to +9:30).
        {"Australia/Adelaide", {2024, 4, 7, 2, 30, 0}, Utc(2024, 4, 6, 16, 0, 0, 0), 0},
        {"Australia/Adelaide", {2024, 4, 7, 2, 30, 0}, Utc(2024, 4, 6, 17, 0, 0, 0), 0},
        {"Australia/Adelaide", {2024, 4, 7, 2, 30, 0}, Utc(2024, 4, 6, 17, 30, 0, 0), -1800},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Zone z(c.zone);
        SCOPED_TRACE(c.zone);
        EXPECT_EQ((InstrumentClock{c.reading, c.readAt}.offsetFromLocal()), c.offset);
    }
}

TEST(InstrumentClock, LocalCalendarTimeIsTheWallClock)
{
    LIMER_NEEDS_ZONES();
    struct Case {
        const char* zone;
        SystemTime moment;
        ClockDateTime local;
    };
    // clang-format off
    const Case cases[] = {
        {"Europe/Riga", Utc(2024, 3, 31, 0, 59, 59, 999), {2024, 3, 31, 2, 59, 59}},
        {"Europe/Riga", Utc(2024, 3, 31, 1, 0, 0, 0), {2024, 3, 31, 4, 0, 0}},
        {"Europe/Riga", Utc(2024, 10, 27, 0, 59, 59, 0), {2024, 10, 27, 3, 59, 59}},
        {"Europe/Riga", Utc(2024, 10, 27, 1, 0, 0, 0), {2024, 10, 27, 3, 0, 0}},
        {"Asia/Kolkata", Utc(2024, 12, 31, 18, 29, 59, 500), {2024, 12, 31, 23, 59, 59}},
        {"Asia/Kolkata", Utc(2024, 12, 31, 18, 30, 0, 0), {2025, 1, 1, 0, 0, 0}},
        {"UTC", Utc(1999, 12, 31, 23, 59, 59, 999), {1999, 12, 31, 23, 59, 59}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Zone z(c.zone);
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(LocalCalendarTime(c.moment), c.local);
    }
}

// Read, then Save what the pickers show, six times over, against the
// simulated firmware's clock (whole seconds that turn with the computer's):
// the instrument keeps the second it had, wherever in the computer's second
// the read and the save fall.
TEST(InstrumentClock, RepeatedReadAndSaveDoNotDrift)
{
    const Zone z("UTC");
    struct Case {
        long long ahead;  // the instrument's clock ahead of the computer's, s
        int readAtMs;  // where in the computer's second the first read falls
        int readToSaveMs;
        int saveToReadMs;
    };
    // clang-format off
    const Case cases[] = {
        {-3 * 3600, 800, 500, 1000},   // the save early in a second, the read late
        {0, 200, 1600, 1500},          // the save late in a second, the read early
        {59, 999, 1, 1500},            // a second turns between read and save
        {-400 * 86400LL, 500, 1500, 1500},
        {7, 0, 999, 1},
        {-1, 600, 1500, 1500},         // cycles 1.5 s apart
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("ahead " + std::to_string(c.ahead) + " s, read at ." + std::to_string(c.readAtMs));
        SimFirmware firmware(0, 0);
        auto localNow = [](SystemTime t) { return seconds{CalendarSeconds(LocalCalendarTime(t))}; };
        SystemTime t = Utc(2024, 6, 15, 12, 0, 0, c.readAtMs);
        Report set{};
        BuildSetClock(set, [&] {
            const ClockDateTime start = CalendarDateTime(localNow(t).count() + c.ahead);
            return ClockRecordFor(start.year, start.month, start.day, start.hour, start.minute, start.second);
        }());
        firmware.process(set, localNow(t));

        for (int cycle = 0; cycle < 6; ++cycle) {
            Report read{};
            BuildReadClock(read);
            const ClockRecord r = ReplyClock(firmware.process(read, localNow(t)));
            const InstrumentClock clock{{2000 + r.year, r.month, r.day, r.hour, r.minute, r.second}, t};
            t += milliseconds{c.readToSaveMs};
            const ClockDateTime shown = clock.at(t);
            BuildSetClock(set,
                          ClockRecordFor(shown.year, shown.month, shown.day, shown.hour, shown.minute, shown.second));
            firmware.process(set, localNow(t));
            t += milliseconds{c.saveToReadMs};
        }
        const ClockRecord end = firmware.clockAt(localNow(t));
        const long long ahead = CalendarSeconds({2000 + end.year, end.month, end.day, end.hour, end.minute, end.second})
                                - localNow(t).count();
        EXPECT_EQ(ahead, c.ahead);
    }
}

}  // namespace

}  // namespace limer::pages
