// Operations on the device worker, results applied to the window, and the
// busy indicator with its deferred operations.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProperty>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

#include "app/address_edit.h"
#include "app/busy_spinner.h"
#include "app_fixture.h"
#include "device/link.h"
#include "device/packed_text.h"
#include "device/params.h"
#include "pages/numeric.h"

namespace {

using limer::pages::OpResult;

// Drives the main window through AppFixture to test three things. Operations given to
// operations().run go to the device worker in order, and their OpResult is applied to the window's
// controls and log, while failures become error boxes. A deferred operation, armed by
// startDeferred or its button, disables the device controls and shows the busy panel and spinner.
// The 5 s busy timer then runs the operation at each tick until its done callback reports
// completion, and erase always ends at its third tick. ScriptedOperation gives scripted answers
// through a real worker round trip, and ShellFiles checks that the password stays out of the event
// log and report trace.
class ShellOperations : public AppFixture {};

TEST_F(ShellOperations, OperationsRunOnTheWorkerInOrderAndTheirResultsAreApplied)
{
    startWindow(U"18000001");
    tick();
    QThread* const ui = QThread::currentThread();
    std::vector<int> order;
    // Starts true and is ANDed by every run, so one run on the UI thread is enough to make it
    // false.
    bool offUiThread = true;
    for (int i = 0; i < 3; ++i) {
        operations().run([&, i](limer::DeviceLink& link) {
            offUiThread = offUiThread && QThread::currentThread() != ui;
            order.push_back(i);
            OpResult r;
            // Only the last of the three runs returns values, so whatever the window shows
            // afterwards came from that run.
            if (i == 2) {
                const auto number = link.readParam(limer::paramDeviceNumber);
                using limer::pages::SettingId;
                if (number)
                    r.set(SettingId::DeviceNumber, limer::pages::RawValue{true, *number});
                r.set(SettingId::IPAddr, std::string("10.0.12.1"));
                r.set(SettingId::WiFiInterval, limer::pages::Choice{11});
                r.set(SettingId::LogPressure, true);
                r.logLine("Чтение номера прибора успешно выполнено");
                // A direct log line: it appears among the log lines, but the log's selected row
                // stays on the line before it.
                r.log.push_back({"10.0.12.1", false});
            }
            return r;
        });
    }
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(offUiThread);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // The freshly plugged simulated instrument answers with device number 0.
    EXPECT_EQ(control<QLineEdit>("EditDeviceNumber")->text(), QStringLiteral("0"));
    // The address edit shows each octet right-aligned in three places, with the dots between them.
    EXPECT_EQ(control<AddressEdit>("MaskEditIPAddr")->text(), QStringLiteral(" 10.  0. 12.  1"));
    EXPECT_EQ(control<QComboBox>("ComboBoxWiFiInterval")->currentIndex(), 11);
    EXPECT_TRUE(control<QCheckBox>("CheckBoxPressureLog")->isChecked());
    const QStringList m = messages();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[1], QStringLiteral("Чтение номера прибора успешно выполнено"));
    EXPECT_EQ(logLines()[2], QStringLiteral("10.0.12.1"));
    EXPECT_EQ(currentLogRow(), 1);  // the direct line is not selected
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(ShellOperations, AThrowingOperationShowsOneErrorBoxAndStillCallsAfter)
{
    startWindow(U"18000001");
    tick();
    const int linesBefore = logCount();
    int afterCalls = 0;
    std::optional<std::string> seen;
    operations().run(
        [](limer::DeviceLink&) -> OpResult {
            // What a page does with a field that is no number.
            limer::pages::TextToRaw("1-2", 1, U'.');
            return {};
        },
        [&](const OpResult& r) {
            ++afterCalls;
            seen = r.errorBox;
        });
    // A thrown value that is no std::exception still gives an error box, with empty text, and this
    // run has no after callback.
    operations().run([](limer::DeviceLink&) -> OpResult { throw 42; });
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(errors_.size(), 2);
    EXPECT_EQ(errors_[0], QStringLiteral("'1-2' is not a valid floating point value"));
    EXPECT_EQ(errors_[1], QString());
    EXPECT_EQ(afterCalls, 1);
    EXPECT_EQ(seen, std::optional<std::string>("'1-2' is not a valid floating point value"));
    // Neither failed operation adds a log line.
    EXPECT_EQ(logCount(), linesBefore);
}

TEST_F(ShellOperations, AButtonHandlerThatThrowsIsReportedAndTheWindowGoesOn)
{
    startWindow(U"18000001");
    tick();
    // A tick's own discovery keeps running after a failed operation.
    operations().run([](limer::DeviceLink&) -> OpResult { throw std::runtime_error("boom"); });
    tick();
    EXPECT_EQ(errors_, QStringList{QStringLiteral("boom")});
    // The discovery timer is still running after the failure, so the window goes on looking for
    // instruments.
    EXPECT_TRUE(discoveryTimer()->isActive());
}

TEST_F(ShellOperations, AnInstrumentPluggedBackBetweenTwoTicksServesTheNextOperation)
{
    startWindow(U"18000001");
    tick();
    unplug();
    // The instrument comes back on the same path with a new number, so the button's read only
    // succeeds if the link is opened anew rather than reusing the old handle.
    plug(U"18000001")->setParam(limer::paramDeviceNumber, 4321);  // same path, new handle needed
    control<QPushButton>("ButtonDeviceNumberRead")->click();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(messages().last(), QStringLiteral("Чтение номера прибора успешно выполнено"));
    EXPECT_EQ(control<QLineEdit>("EditDeviceNumber")->text(), QStringLiteral("4321"));
}

TEST_F(ShellOperations, ADiscoveryTickWaitsForTheRunningOperation)
{
    startWindow(U"18000001");
    tick();
    const auto first = instruments_.at("sim:0");
    first->setParam(limer::paramDeviceNumber, 1);

    // Atomics, because the worker writes them while the UI thread polls them.
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::vector<std::int32_t> seen;  // written on the worker, read after it is idle
    operations().run([&](limer::DeviceLink& link) {
        seen.push_back(link.readParam(limer::paramDeviceNumber).value_or(-1));
        started = true;
        // Ten-second limit, so a failing test cannot leave the worker spinning forever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release && std::chrono::steady_clock::now() < deadline)
            QThread::msleep(1);
        seen.push_back(link.readParam(limer::paramDeviceNumber).value_or(-1));
        return OpResult{};
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!started && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(1);
    ASSERT_TRUE(started);

    // Another instrument takes the first one's place on the bus while the
    // operation runs; the first still answers on the handle the operation holds.
    transport_->remove("sim:0");
    plug(U"17000001", "sim:1")->setParam(limer::paramDeviceNumber, 2);
    // A discovery tick fired by hand while the worker is busy; it must not swap the link under the
    // running operation.
    seam::Tick(discoveryTimer());
    QThread::msleep(50);
    QCoreApplication::processEvents();
    release = true;
    ASSERT_TRUE(waitForIdle());

    // Both reads inside the operation reached the first instrument, with number 1.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 1})) << "the handle was replaced in the middle of an operation";
    // Discovery ran after it: the next operation talks to the new instrument.
    EXPECT_EQ(window_->deviceSeries(), 23);
    std::optional<std::int32_t> after;
    operations().run([&](limer::DeviceLink& link) {
        after = link.readParam(limer::paramDeviceNumber);
        return OpResult{};
    });
    ASSERT_TRUE(waitForIdle());
    // Number 2 is the new instrument's, so the next operation uses the link discovery found.
    EXPECT_EQ(after, 2);
}

// ---- Busy indicator -------------------------------------------------------

// A deferred operation that answers as given, one answer per run (true:
// finished), after a round trip to the device worker.
struct ScriptedOperation {
    MainWindow* window;
    // One answer per run, taken in order; at() throws if the operation runs more times than
    // answers were given.
    std::vector<bool> finished;
    int runs = 0;
    // Set if the busy timer was still active when the operation started; the runner is expected to
    // stop it before each run.
    bool timerRanDuringOperation = false;

    OperationRunner::DeferredOperation op()
    {
        return [this](OperationRunner::DeferredDone done) {
            // Post-increment: the first run reads finished[0], then runs becomes 1.
            const bool answer = finished.at(static_cast<std::size_t>(runs++));
            timerRanDuringOperation = timerRanDuringOperation || seam::Timer(*window, seam::kBusyTimer)->isActive();
            // The done callback is called from the after callback, once the worker's read has
            // completed, so every run costs one real round trip.
            window->operations().run(
                [](limer::DeviceLink& link) {
                    link.readParam(limer::paramLogInterval);
                    return OpResult{};
                },
                [done, answer](const OpResult&) { done(answer); });
        };
    }
};

class ShellBusy : public AppFixture {
protected:
    // One busy tick, then a wait until the worker and the after callback have finished, so the
    // done answer has been applied.
    void TimerTick()
    {
        busyTick();
        ASSERT_TRUE(waitForIdle());
    }
    // Counts how many device controls are enabled: 66 are expected with an 18000001 instrument, 62
    // with a 17000001 one, and 0 while busy.
    int enabledDeviceControls() const
    {
        int n = 0;
        for (QWidget* w : window_->deviceControls().all())
            n += w->isEnabled() ? 1 : 0;
        return n;
    }
};

TEST_F(ShellBusy, ArmingCoversTheWindowAndATickThatCompletesEndsIt)
{
    startWindow(U"18000001");
    window_->show();
    tick();
    // Not finished at the first two ticks, finished at the third.
    ScriptedOperation read{window_.get(), {false, false, true}};
    operations().setDeferred(Deferred::LoggerRead, read.op());

    operations().startDeferred(Deferred::LoggerRead);
    EXPECT_EQ(operations().lastDeferred(), Deferred::LoggerRead);
    EXPECT_EQ(enabledDeviceControls(), 0);
    EXPECT_TRUE(busyPanel()->isVisible());
    // The panel covers the whole client area, so no control can be reached while busy.
    EXPECT_EQ(busyPanel()->geometry(), window_->rect());
    auto* spinner = control<BusySpinner>("ImageLoadGIF");
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->animating());
    EXPECT_EQ(spinner->size(), QSize(296, 296));
    // The spinner is placed from the frame's size, which includes the window decorations, not from
    // the client rectangle.
    EXPECT_EQ(spinner->pos(), SpinnerPosition(window_->frameGeometry().size(), QSize(296, 296)));
    EXPECT_TRUE(busyTimer()->isActive());
    EXPECT_EQ(busyTimer()->interval(), 5000);
    EXPECT_EQ(busyTimer()->timerType(), Qt::PreciseTimer) << "a coarse timer may tick up to 5 % early";
    // Arming alone runs nothing; the first run waits for the first timer tick.
    EXPECT_EQ(read.runs, 0);  // nothing until the first tick

    // Not complete twice: the panel stays and the timer runs again.
    for (int run = 1; run <= 2; ++run) {
        busyTick();
        // The timer is stopped while the operation is out, and is started again only after
        // done(false).
        EXPECT_FALSE(busyTimer()->isActive()) << "no tick while the operation runs";
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(read.runs, run);
        EXPECT_TRUE(busyPanel()->isVisible());
        EXPECT_TRUE(busyTimer()->isActive());
        EXPECT_EQ(enabledDeviceControls(), 0);
    }
    TimerTick();
    EXPECT_EQ(read.runs, 3);
    EXPECT_FALSE(read.timerRanDuringOperation);
    EXPECT_FALSE(busyPanel()->isVisible());
    EXPECT_FALSE(spinner->animating());
    EXPECT_FALSE(busyTimer()->isActive());
    EXPECT_EQ(enabledDeviceControls(), 66);
    // The last deferred kind is still reported after the busy state has ended.
    EXPECT_EQ(operations().lastDeferred(), Deferred::LoggerRead);  // kept after the end
}

TEST_F(ShellBusy, TheTurningArcLeavesNoTraceOfItsEarlierFrames)
{
    startWindow(U"18000001");
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    tick();
    operations().startDeferred(Deferred::Erase);
    auto* spinner = control<BusySpinner>("ImageLoadGIF");
    // Flushes the pending paint, so the screen holds the first frame before the angle changes.
    QCoreApplication::sendPostedEvents(window_.get(), QEvent::UpdateRequest);
    // Frames come from the spinner's own timer, each repainting what it changes.
    const int firstAngle = spinner->angle();
    QTest::qWait(150);
    // Waits up to 2 s for the spinner's own timer to turn the arc, so at least one later frame has
    // been painted over the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spinner->angle() != firstAngle; }, 2000));
    QCoreApplication::sendPostedEvents(window_.get(), QEvent::UpdateRequest);

    // On the screen, the picture as the frames left it; grabbed, the one frame
    // drawn whole at the current angle.
    const QPoint at = spinner->mapTo(window_.get(), QPoint(0, 0));
    const QImage onScreen =
        window_->screen()->grabWindow(window_->winId(), at.x(), at.y(), spinner->width(), spinner->height()).toImage();
    const QImage drawnWhole = spinner->grab().toImage();
    ASSERT_EQ(onScreen.size(), drawnWhole.size());
    // Pixel equality of screen and grab means the frame on screen holds no remains of earlier
    // angles.
    EXPECT_TRUE(onScreen.convertToFormat(QImage::Format_RGB32) == drawnWhole.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ShellBusy, CompletionForAnOlderSeriesLeavesTheCriticalLevelsOff)
{
    startWindow(U"17000001");
    window_->show();
    tick();
    ScriptedOperation read{window_.get(), {true}};
    operations().setDeferred(Deferred::WiFiRead, read.op());
    operations().startDeferred(Deferred::WiFiRead);
    TimerTick();
    EXPECT_EQ(read.runs, 1);
    EXPECT_FALSE(busyPanel()->isVisible());
    // 62 enabled: the four temperature and humidity limit edits stay off for this older series.
    EXPECT_EQ(enabledDeviceControls(), 62);
    for (const char* name : {"EditTLimitMin", "EditTLimitMax", "EditRHLimitMin", "EditRHLimitMax"})
        EXPECT_FALSE(control(name)->isEnabled()) << name;
}

TEST_F(ShellBusy, AnInstrumentFoundAgainWhileBusyLeavesThePanelUpUntilCompletion)
{
    startWindow(U"18000001");
    window_->show();
    tick();
    ScriptedOperation read{window_.get(), {false, true}};
    operations().setDeferred(Deferred::LoggerRead, read.op());
    operations().startDeferred(Deferred::LoggerRead);

    // The instrument goes and comes back during the busy state, with a supervision tick after each
    // change.
    unplug();
    tick();
    plug(U"18000001");
    tick();
    // Supervision gives the controls back; the busy state goes on behind them.
    EXPECT_EQ(enabledDeviceControls(), 66);
    EXPECT_TRUE(busy());
    EXPECT_TRUE(busyPanel()->isVisible());
    EXPECT_TRUE(busyTimer()->isActive());

    // The script answers false at this tick, so the panel stays until the next one answers true.
    TimerTick();
    EXPECT_TRUE(busyPanel()->isVisible());
    TimerTick();
    EXPECT_FALSE(busy());
    EXPECT_FALSE(busyPanel()->isVisible());
}

TEST_F(ShellBusy, TheHotKeyChangesTheTabsBehindThePanel)
{
    startWindow(U"18000001");
    window_->show();
    tick();
    operations().startDeferred(Deferred::Erase);
    QTabWidget* pages = tabs();
    // The service pages 3 to 6 become visible behind the panel, while the device controls stay
    // off.
    window_->toggleServicePages();
    for (QWidget* page : {sheet(3), sheet(4), sheet(5), sheet(6)})
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(page)));
    EXPECT_TRUE(busyPanel()->isVisible());
    EXPECT_EQ(enabledDeviceControls(), 0);
}

TEST_F(ShellBusy, EraseRunsAtTheFirstTickAndCompletesAtTheThird)
{
    startWindow(U"18000001");
    window_->show();
    tick();
    int erases = 0;
    // Erase says done(true) already at its first run, yet the busy state lasts until the third
    // tick, and the erase is not sent again.
    operations().setDeferred(Deferred::Erase, [&](OperationRunner::DeferredDone done) {
        ++erases;
        operations().run(
            [](limer::DeviceLink& link) {
                link.eraseLog();
                return OpResult{};
            },
            [done](const OpResult&) { done(true); });
    });
    operations().startDeferred(Deferred::Erase);
    TimerTick();
    EXPECT_EQ(erases, 1);
    EXPECT_TRUE(busyTimer()->isActive());
    TimerTick();
    EXPECT_EQ(erases, 1);
    EXPECT_TRUE(busyPanel()->isVisible());
    TimerTick();
    EXPECT_EQ(erases, 1);
    EXPECT_FALSE(busyPanel()->isVisible());
    EXPECT_FALSE(busyTimer()->isActive());
    EXPECT_EQ(enabledDeviceControls(), 66);
}

// The erase's ticks keep their schedule while its exchange runs on the
// device worker: the busy state ends at the third tick, 15 s after the
// click, however long the exchange takes; and the timer ticks precisely.
TEST_F(ShellBusy, EraseTicksKeepTheirScheduleWhileItsExchangeRuns)
{
    startWindow(U"18000001");
    window_->show();
    tick();
    EXPECT_EQ(busyTimer()->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(busyTimer()->interval(), 5000);

    // The device worker is held up, so the erase's exchange waits behind it.
    struct Hold {
        std::promise<void> release;
        std::shared_future<void> held = release.get_future().share();
        ~Hold() { letGo(); }
        void letGo()
        {
            // The guard keeps set_value from being called twice, which would throw.
            if (!done) {
                done = true;
                release.set_value();
            }
        }
        bool done = false;
    } hold;
    // This job occupies the worker, so every later exchange, including the erase's, queues behind
    // it.
    operations().run([held = hold.held](limer::DeviceLink&) {
        held.wait();
        return OpResult{};
    });

    control<QPushButton>("ButtonLogMemErase")->click();
    ASSERT_TRUE(busyTimer()->isActive());
    // A stop or a restart of the timer would move every tick after it.
    int timerChanges = 0;
    // Counts every change of the timer's active state; any stop or restart would move all later
    // ticks.
    const QPropertyNotifier watch = busyTimer()->bindableActive().addNotifier([&] { ++timerChanges; });

    // No wait for idle here: the worker is blocked, and the tick must still arrive on schedule.
    busyTick();  // 5 s: the erase goes to the worker
    EXPECT_TRUE(busyTimer()->isActive());
    busyTick();  // 10 s
    EXPECT_TRUE(busy());
    EXPECT_EQ(timerChanges, 0);
    EXPECT_EQ(instruments_.at("sim:0")->eraseCount(), 0);  // still behind the held job
    busyTick();  // 15 s: the busy state ends on time
    EXPECT_FALSE(busy());
    EXPECT_FALSE(busyPanel()->isVisible());
    EXPECT_EQ(enabledDeviceControls(), 66);

    // The erase still goes out, once, and says so.
    hold.letGo();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(instruments_.at("sim:0")->eraseCount(), 1);
    EXPECT_EQ(messages().last(), QStringLiteral("Отчистка всей памяти регистратора данных успешно выполнена"));
}

TEST_F(ShellBusy, AnOperationThatFailsOnTheLinkStillEnds)
{
    // The instrument goes between the click and the first tick: the erase's
    // exchange fails, the schedule goes on and the busy state ends; a read
    // whose exchange fails reports completion and ends at once.
    startWindow(U"18000001");
    window_->show();
    tick();
    unplug();
    // Starts true, so a false afterwards proves the link reported the erase as failed.
    bool eraseSent = true;
    operations().setDeferred(Deferred::Erase, [&](OperationRunner::DeferredDone done) {
        operations().run(
            [&eraseSent](limer::DeviceLink& link) {
                eraseSent = link.eraseLog();
                return OpResult{};
            },
            [done](const OpResult&) { done(true); });
    });
    operations().startDeferred(Deferred::Erase);
    // Three ticks, the erase's fixed schedule, even though its exchange failed.
    for (int i = 0; i < 3; ++i)
        TimerTick();
    EXPECT_FALSE(eraseSent);
    EXPECT_FALSE(busy());
    EXPECT_FALSE(busyPanel()->isVisible());

    operations().setDeferred(Deferred::LoggerRead, [&](OperationRunner::DeferredDone done) {
        operations().run(
            [](limer::DeviceLink& link) {
                OpResult r;
                // With no link the read returns no value, and the operation logs the no-link line
                // itself; done(true) ends the read at its first tick.
                if (!link.readParam(limer::paramLogInterval))
                    r.logLine(limer::kNoLinkMessage);
                return r;
            },
            [done](const OpResult&) { done(true); });
    });
    operations().startDeferred(Deferred::LoggerRead);
    TimerTick();
    EXPECT_FALSE(busy());
    EXPECT_EQ(messages().last(), QString::fromUtf8(limer::kNoLinkMessage));
}

// The page's own deferred operations, with the instrument gone between the
// click and the first tick: each ends with the one error line and gives the
// controls back, instead of repeating.
TEST_F(ShellBusy, EachDeferredOperationThatLosesTheInstrumentEndsWithOneErrorLine)
{
    struct Case {
        const char* button;
        // Reads end at the first tick, the erase at the third.
        int ticks;  // ticks until the busy state ends
        // A success message that must not appear; an empty one skips the check.
        QString notLogged;
    };
    const Case cases[] = {
        {"ButtonLogReadAll", 1, QStringLiteral("Чтение настроек для регистратора данных успешно выполнено")},
        {"ButtonWiFiReadAll", 1, QString()},
        {"ButtonLogMemErase", 3, QStringLiteral("Отчистка всей памяти регистратора данных успешно выполнена")},
    };
    const QString noLink = QString::fromUtf8(limer::kNoLinkMessage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        startWindow(U"18000001");
        window_->show();
        tick();
        const int linesBefore = static_cast<int>(messages().size());
        control<QPushButton>(c.button)->click();
        // The instrument is pulled after the click, before the first tick runs the operation.
        instruments_.at("sim:0")->unplug();
        for (int i = 1; i < c.ticks; ++i) {
            TimerTick();
            EXPECT_TRUE(busy()) << "tick " << i;
        }
        TimerTick();
        EXPECT_FALSE(busy());
        EXPECT_FALSE(busyPanel()->isVisible());
        EXPECT_FALSE(busyTimer()->isActive());
        EXPECT_EQ(enabledDeviceControls(), 66);
        // The only new message is the one no-link line, not repeated at each tick.
        EXPECT_EQ(messages().mid(linesBefore), QStringList{noLink});
        if (!c.notLogged.isEmpty()) {
            EXPECT_FALSE(messages().contains(c.notLogged));
        }
        // Closes the window, so the next case starts from a fresh one.
        window_.reset();
    }
}

TEST_F(ShellBusy, ADeferredOperationThatEndsWithNoInstrumentLeavesTheControlsOff)
{
    for (const auto& [button, ticks] :
         {std::pair{"ButtonLogReadAll", 1}, std::pair{"ButtonWiFiReadAll", 1}, std::pair{"ButtonLogMemErase", 3}}) {
        SCOPED_TRACE(button);
        startWindow(U"18000001");
        window_->show();
        tick();
        control<QPushButton>(button)->click();
        unplug();
        // Supervision notices the loss before the operation runs, so ending the busy state must
        // not enable controls for an absent instrument.
        tick();  // supervision sees it go while the operation waits
        for (int i = 0; i < ticks; ++i)
            TimerTick();
        EXPECT_FALSE(busy());
        EXPECT_EQ(enabledDeviceControls(), 0);
        tick();
        EXPECT_EQ(enabledDeviceControls(), 0) << "nothing found, nothing enabled";

        plug(U"18000001");
        tick();
        // Only when the instrument is found again are all 66 controls enabled.
        EXPECT_EQ(enabledDeviceControls(), 66);
        window_.reset();
    }
}

TEST_F(ShellBusy, TheDeferredButtonsStartTheirOperations)
{
    startWindow(U"18000001");
    window_->show();
    tick();
    const std::pair<const char*, Deferred> buttons[] = {{"ButtonWiFiReadAll", Deferred::WiFiRead},
                                                        {"ButtonLogReadAll", Deferred::LoggerRead},
                                                        {"ButtonLogMemErase", Deferred::Erase}};
    for (const auto& [name, deferred] : buttons) {
        int runs = 0;
        operations().setDeferred(deferred, [&runs](OperationRunner::DeferredDone done) {
            ++runs;
            done(true);
        });
        control<QPushButton>(name)->click();
        // The click arms the busy state, records its kind and disables its own button.
        EXPECT_TRUE(busy()) << name;
        EXPECT_EQ(operations().lastDeferred(), deferred) << name;
        EXPECT_FALSE(control(name)->isEnabled()) << name;
        // Stops as soon as the busy state ends, after at most three ticks; one run means no kind
        // is started twice.
        for (int i = 0; i < 3 && busy(); ++i)
            TimerTick();
        EXPECT_FALSE(busy()) << name;
        EXPECT_EQ(runs, 1) << name;
    }
}

TEST(SpinnerPlacement, HalvesAreTruncatedSeparately)
{
    struct Case {
        QSize outer, picture;
        QPoint at;
    };
    // Each case matches width/2 − picture/2 − 5 and height/2 − picture/2 − 25, each half truncated
    // by itself: 664/2 = 332, 332 − 148 − 5 = 179 and 445/2 = 222, 222 − 148 − 25 = 49. The last
    // case shows that a window smaller than the picture gives negative coordinates, which are
    // kept.
    const Case cases[] = {
        {{664, 445}, {296, 296}, {179, 49}},
        {{648, 414}, {296, 296}, {171, 34}},
        {{665, 447}, {297, 297}, {179, 50}},  // 332-148-5, 223-148-25
        {{100, 60}, {296, 296}, {-103, -143}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpinnerPosition(c.outer, c.picture), c.at) << c.outer.width() << "x" << c.outer.height();
}

// ---- Files written on request --------------------------------------------

class ShellFiles : public AppFixture {
protected:
    // Gives both files paths in the fixture's temporary directory.
    void configure(WindowOptions& options) override
    {
        options.eventLogPath = dir_.filePath(QStringLiteral("events.log"));
        options.reportTracePath = dir_.filePath(QStringLiteral("reports.trace"));
    }
    QStringList fileLines(const QString& name) const
    {
        QFile f(dir_.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // A missing file gives an empty list; SkipEmptyParts drops the empty piece after the final
        // newline.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QTemporaryDir dir_;
};

TEST_F(ShellFiles, EventLogFileHoldsEveryLineAsLogged)
{
    startWindow(U"18000001");
    tick();
    operations().logDirect(QStringLiteral("192.168.1.1"));
    // The file holds the same lines as the window's log, the direct line included, in the same
    // order.
    EXPECT_EQ(fileLines(QStringLiteral("events.log")), logLines());
    EXPECT_EQ(fileLines(QStringLiteral("events.log")).size(), 2);
}

// The page's own save and read-all, with both files written: the password
// reaches the instrument but neither file, in no byte order.
TEST_F(ShellFiles, WiFiSaveAndReadKeepThePasswordOutOfBothFiles)
{
    startWindow(U"18000001");
    tick();
    const QString password = QStringLiteral("QQQQwwwwZZ");
    control<QLineEdit>("EditPassw")->setText(password);
    control<QPushButton>("ButtonWiFiWriteAll")->click();
    ASSERT_TRUE(waitForIdle());
    // The password did reach the instrument, stored as text in a name block.
    ASSERT_EQ(instruments_.at("sim:0")->text(limer::paramPassw, limer::kNameBlockBytes), password.toStdString());
    control<QLineEdit>("EditPassw")->clear();
    control<QPushButton>("ButtonWiFiReadAll")->click();
    // One busy tick runs the WiFi read-all; then the wait lets its result reach the edit.
    busyTick();
    ASSERT_TRUE(waitForIdle());
    ASSERT_FALSE(busy());
    EXPECT_EQ(control<QLineEdit>("EditPassw")->text(), password);

    const QStringList trace = fileLines(QStringLiteral("reports.trace"));
    // At least 2 × (41 + 38) = 158 lines, so the trace holds both exchanges.
    ASSERT_GE(trace.size(), 2 * (41 + 38));
    // The password's groups as they travel (least significant byte first),
    // and what a later request carries over of them.
    for (const QString& line : trace) {
        // The password's bytes in hex, grouped as they would appear in one line; none of these
        // groups may appear in any line.
        for (const char* bytes : {"51 51 51 51", "77 77 77 77", "5a 5a"})
            EXPECT_FALSE(line.contains(QLatin1String(bytes))) << line.toStdString();
    }
    for (const QString& line : fileLines(QStringLiteral("events.log")))
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
}

TEST_F(ShellFiles, ReportTraceNeverHoldsThePassword)
{
    startWindow(U"18000001");
    tick();
    // Bytes 0xc0..0xdf: no command, parameter number or guard byte of the
    // exchange takes these values.
    std::string password;
    // Thirty-two bytes, 0xc0 to 0xdf, enough for the eight password words.
    for (int c = 0xc0; c <= 0xdf; ++c)
        password += static_cast<char>(c);
    operations().run([&](limer::DeviceLink& link) {
        std::vector<limer::ParamWrite> writes;
        for (int i = 0; i < 8; ++i) {
            std::int32_t v = 0;
            // Packs four bytes per word, the first one highest: c0 c1 c2 c3 becomes 0xc0c1c2c3,
            // written to paramPassw + i.
            for (int b = 0; b < 4; ++b)
                v = static_cast<std::int32_t>((static_cast<std::uint32_t>(v) << 8)
                                              | static_cast<std::uint8_t>(password[i * 4 + b]));
            writes.push_back({static_cast<std::uint16_t>(limer::paramPassw + i), v});
        }
        link.writeSequence(writes);
        // Reads a range of parameters ending at paramIPAddr, so the trace also holds replies.
        for (std::uint16_t p = limer::paramNetName + 7; p <= limer::paramIPAddr; ++p)
            link.readParam(p);
        return OpResult{};
    });
    ASSERT_TRUE(waitForIdle());
    const QStringList trace = fileLines(QStringLiteral("reports.trace"));
    // At least 2 × (10 + 10) = 40 lines.
    ASSERT_GE(trace.size(), 2 * (10 + 10));
    for (const QString& line : trace) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("> ")) || line.startsWith(QStringLiteral("< ")))
            << line.toStdString();
        // "> " plus ten bytes as two hex digits each, with nine spaces between them: 2 + 20 + 9 =
        // 31 characters.
        EXPECT_EQ(line.size(), 2 + 10 * 3 - 1) << line.toStdString();
        const QStringList bytes = line.mid(2).split(QLatin1Char(' '));
        for (const QString& b : bytes) {
            bool ok = false;
            // Each field is read as hex; a value from 0xc0 to 0xdf in any line would be a password
            // byte.
            const int v = b.toInt(&ok, 16);
            EXPECT_FALSE(ok && v >= 0xc0 && v <= 0xdf) << "password byte in: " << line.toStdString();
        }
    }
    EXPECT_TRUE(trace.filter(QStringLiteral("**")).size() >= 16);
}

}  // namespace
