// The instrument's clock in the window: after a read the pickers show the
// instrument's plain calendar clock running on in every time zone, summer
// time or not, and repeated Read then Save leave the simulated instrument's
// clock where it was.
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "app_fixture.h"
#include "pages/clock.h"

namespace {

using namespace std::chrono;
using limer::pages::CalendarSeconds;
using limer::pages::ClockDateTime;

// The process runs in the zone named while it lives.
class Zone {
public:
    explicit Zone(const char* name)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        qputenv("TZ", name);
        tzset();
    }
    ~Zone()
    {
        if (old_)
            qputenv("TZ", old_->c_str());
        else
            qunsetenv("TZ");
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

private:
    std::optional<std::string> old_;
};

limer::ClockRecord RecordOf(const ClockDateTime& t)
{
    return limer::pages::ClockRecordFor(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

ClockDateTime DateTimeOf(const limer::ClockRecord& r)
{
    return {2000 + r.year, r.month, r.day, r.hour, r.minute, r.second};
}

// Waits until the computer's clock is `ms` milliseconds into a second.
void WaitForMillisecond(int ms)
{
    const auto now = system_clock::now();
    const auto into = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
    auto wait = milliseconds{ms} - into;
    if (wait < milliseconds{0})
        wait += seconds{1};
    std::this_thread::sleep_for(wait);
}

// The seconds the computer's clock turns between two moments: the pickers
// move on by as many after a reading, however loaded the machine is.
long long Turned(system_clock::time_point a, system_clock::time_point b)
{
    return duration_cast<seconds>(b.time_since_epoch()).count() - duration_cast<seconds>(a.time_since_epoch()).count();
}

class InstrumentClockInWindow : public AppFixture {
protected:
    void SetUp() override
    {
        startWindow();
        instrument_ = plug(U"18000001");
        tick();
        window_->show();
    }
    void read()
    {
        control<QPushButton>("ButtonLogReadAll")->click();
        busyTick();
        ASSERT_TRUE(waitForIdle());
        ASSERT_FALSE(busy());
    }
    ClockDateTime shown() const
    {
        const QDate d = control<QDateEdit>("DatePickerRTC")->date();
        const QTime t = control<QTimeEdit>("TimePickerRTC")->time();
        return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    }
    // The instrument's clock ahead of the computer's local time, in seconds,
    // taken in the middle of a second.
    long long instrumentAhead() const
    {
        WaitForMillisecond(500);
        return CalendarSeconds(DateTimeOf(instrument_->clockNow()))
               - CalendarSeconds(limer::pages::LocalCalendarTime(system_clock::now()));
    }
    std::shared_ptr<limer::SimInstrument> instrument_;
};

// Readings at the edge of a summer-time change of some zone: the pickers
// move on by the seconds that pass, in every zone.
TEST_F(InstrumentClockInWindow, ThePickersFollowTheInstrumentsClockAsAPlainCalendarInEveryZone)
{
    const char* const zones[] = {"Europe/Riga", "America/Santiago", "Asia/Kolkata"};
    const ClockDateTime readings[] = {
        {2024, 3, 31, 2, 59, 59},  // Riga: 03:00..03:59 skipped
        {2024, 3, 31, 3, 30, 0},  // inside Riga's skipped hour
        {2024, 10, 27, 3, 59, 59},  // Riga: 03:00..03:59 comes twice
        {2024, 9, 7, 23, 59, 59},  // Santiago: 00:00..00:59 of 8 September skipped
    };
    for (const char* zone : zones) {
        const Zone z(zone);
        for (const ClockDateTime& reading : readings) {
            SCOPED_TRACE(std::string(zone) + ", reading " + std::to_string(reading.month) + "-"
                         + std::to_string(reading.day) + " " + std::to_string(reading.hour) + ":"
                         + std::to_string(reading.minute) + ":" + std::to_string(reading.second));
            instrument_->setClockReply(RecordOf(reading));
            const auto beforeRead = system_clock::now();
            read();
            const auto afterRead = system_clock::now();
            const long long atRead = CalendarSeconds(shown()) - CalendarSeconds(reading);
            EXPECT_GE(atRead, 0);
            EXPECT_LE(atRead, Turned(beforeRead, afterRead));
            QTest::qWait(1100);
            const auto beforeTick = system_clock::now();
            clockTick();
            const auto afterTick = system_clock::now();
            const long long later = CalendarSeconds(shown()) - CalendarSeconds(reading);
            EXPECT_GE(later, Turned(afterRead, beforeTick));
            EXPECT_LE(later, Turned(beforeRead, afterTick));
            EXPECT_GE(later, 1);
        }
    }
}

// Read, then Save, six times, with the read late in one of the computer's
// seconds and the save early in another, and the other way round: the
// instrument's clock keeps the second it had.
TEST_F(InstrumentClockInWindow, RepeatedReadAndSaveLeaveTheInstrumentsClockWhereItWas)
{
    struct Case {
        int readAtMs;
        int saveAtMs;
    };
    const Case cases[] = {{850, 250}, {150, 750}};
    for (const Case& c : cases) {
        SCOPED_TRACE("read at ." + std::to_string(c.readAtMs) + " s, save at ." + std::to_string(c.saveAtMs) + " s");
        // The instrument three hours behind, set as a save with the pickers
        // set by hand sets it.
        WaitForMillisecond(500);
        const ClockDateTime behind = limer::pages::CalendarDateTime(
            CalendarSeconds(limer::pages::LocalCalendarTime(system_clock::now())) - 3 * 3600);
        instrument_->setClockReply(std::nullopt);
        clockTimer()->stop();
        control<QDateEdit>("DatePickerRTC")->setDate(QDate(behind.year, behind.month, behind.day));
        control<QTimeEdit>("TimePickerRTC")->setTime(QTime(behind.hour, behind.minute, behind.second));
        control<QPushButton>("ButtonLogWriteAll")->click();
        ASSERT_TRUE(waitForIdle());
        const long long before = instrumentAhead();
        ASSERT_GE(before, -3 * 3600);
        ASSERT_LE(before, -3 * 3600 + 1);

        for (int cycle = 0; cycle < 6; ++cycle) {
            WaitForMillisecond(c.readAtMs);
            read();
            WaitForMillisecond(c.saveAtMs);
            control<QPushButton>("ButtonLogWriteAll")->click();
            ASSERT_TRUE(waitForIdle());
        }
        EXPECT_EQ(instrumentAhead(), before);
    }
}

}  // namespace
