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

class ShellOperations : public AppFixture {};

TEST_F(ShellOperations, OperationsRunOnTheWorkerInOrderAndTheirResultsAreApplied)
{
    startWindow(U"18000001");
    tick();
    QThread* const ui = QThread::currentThread();
    std::vector<int> order;
    bool offUiThread = true;
    for (int i = 0; i < 3; ++i) {
        form_->runOperation([&, i](limer::DeviceLink& link) {
            offUiThread = offUiThread && QThread::currentThread() != ui;
            order.push_back(i);
            OpResult r;
            if (i == 2) {
                const auto number = link.readParam(limer::paramDeviceNumber);
                using limer::pages::SettingId;
                if (number)
                    r.set(SettingId::DeviceNumber, limer::pages::RawValue{true, *number});
                r.set(SettingId::IPAddr, std::string("10.0.12.1"));
                r.set(SettingId::WiFiInterval, limer::pages::Choice{11});
                r.set(SettingId::LogPressure, true);
                r.logLine("Чтение номера прибора успешно выполнено");
                r.log.push_back({"10.0.12.1", false});
            }
            return r;
        });
    }
    ASSERT_TRUE(form_->waitForIdle());
    EXPECT_TRUE(offUiThread);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(control<QLineEdit>("EditDeviceNumber")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<AddressEdit>("MaskEditIPAddr")->text(), QStringLiteral(" 10.  0. 12.  1"));
    EXPECT_EQ(control<QComboBox>("ComboBoxWiFiInterval")->currentIndex(), 11);
    EXPECT_TRUE(control<QCheckBox>("CheckBoxPressureLog")->isChecked());
    const QStringList m = messages();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[1], QStringLiteral("Чтение номера прибора успешно выполнено"));
    EXPECT_EQ(logLines()[2], QStringLiteral("10.0.12.1"));
    EXPECT_EQ(form_->eventLogList->currentRow(), 1);  // the direct line is not selected
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(ShellOperations, AThrowingOperationShowsOneErrorBoxAndStillCallsAfter)
{
    startWindow(U"18000001");
    tick();
    const int linesBefore = form_->eventLogList->count();
    int afterCalls = 0;
    std::optional<std::string> seen;
    form_->runOperation(
        [](limer::DeviceLink&) -> OpResult {
            // What a page does with a field that is no number.
            limer::pages::TextToRaw("1-2", 1, U'.');
            return {};
        },
        [&](const OpResult& r) {
            ++afterCalls;
            seen = r.errorBox;
        });
    form_->runOperation([](limer::DeviceLink&) -> OpResult { throw 42; });
    ASSERT_TRUE(form_->waitForIdle());
    ASSERT_EQ(errors_.size(), 2);
    EXPECT_EQ(errors_[0], QStringLiteral("'1-2' is not a valid floating point value"));
    EXPECT_EQ(errors_[1], QString());
    EXPECT_EQ(afterCalls, 1);
    EXPECT_EQ(seen, std::optional<std::string>("'1-2' is not a valid floating point value"));
    EXPECT_EQ(form_->eventLogList->count(), linesBefore);
}

TEST_F(ShellOperations, AButtonHandlerThatThrowsIsReportedAndTheWindowGoesOn)
{
    startWindow(U"18000001");
    tick();
    form_->setErrorReporter([this](const QString& m) { errors_ << m; });
    // A tick's own discovery keeps running after a failed operation.
    form_->runOperation([](limer::DeviceLink&) -> OpResult { throw std::runtime_error("boom"); });
    tick();
    EXPECT_EQ(errors_, QStringList{QStringLiteral("boom")});
    EXPECT_TRUE(form_->Timer1->isActive());
}

TEST_F(ShellOperations, AnInstrumentPluggedBackBetweenTwoTicksServesTheNextOperation)
{
    startWindow(U"18000001");
    tick();
    unplug();
    plug(U"18000001")->setParam(limer::paramDeviceNumber, 4321);  // same path, new handle needed
    control<QPushButton>("ButtonDeviceNumberRead")->click();
    ASSERT_TRUE(form_->waitForIdle());
    EXPECT_EQ(messages().last(), QStringLiteral("Чтение номера прибора успешно выполнено"));
    EXPECT_EQ(control<QLineEdit>("EditDeviceNumber")->text(), QStringLiteral("4321"));
}

TEST_F(ShellOperations, ADiscoveryTickWaitsForTheRunningOperation)
{
    startWindow(U"18000001");
    tick();
    const auto first = instruments_.at("sim:0");
    first->setParam(limer::paramDeviceNumber, 1);

    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::vector<std::int32_t> seen;  // written on the worker, read after it is idle
    form_->runOperation([&](limer::DeviceLink& link) {
        seen.push_back(link.readParam(limer::paramDeviceNumber).value_or(-1));
        started = true;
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
    form_->Timer1Timer();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    release = true;
    ASSERT_TRUE(form_->waitForIdle());

    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 1})) << "the handle was replaced in the middle of an operation";
    // Discovery ran after it: the next operation talks to the new instrument.
    EXPECT_EQ(form_->deviceSeries(), 23);
    std::optional<std::int32_t> after;
    form_->runOperation([&](limer::DeviceLink& link) {
        after = link.readParam(limer::paramDeviceNumber);
        return OpResult{};
    });
    ASSERT_TRUE(form_->waitForIdle());
    EXPECT_EQ(after, 2);
}

// ---- Busy indicator -------------------------------------------------------

// A deferred operation that answers with the codes given, one per run, after
// a round trip to the device worker.
struct ScriptedOperation {
    TFormSetting* form;
    std::vector<int> codes;
    int runs = 0;
    bool timerRanDuringOperation = false;

    TFormSetting::DeferredOperation op()
    {
        return [this](std::function<void(int)> done) {
            const int code = codes.at(static_cast<std::size_t>(runs++));
            timerRanDuringOperation = timerRanDuringOperation || form->TimerLoadGIF->isActive();
            form->runOperation(
                [](limer::DeviceLink& link) {
                    link.readParam(limer::paramLogInterval);
                    return OpResult{};
                },
                [done, code](const OpResult&) { done(code); });
        };
    }
};

class ShellBusy : public AppFixture {
protected:
    void TimerTick()
    {
        form_->TimerLoadGIFTimer();
        ASSERT_TRUE(form_->waitForIdle());
    }
    int enabledDeviceControls() const
    {
        int n = 0;
        for (QWidget* w : form_->deviceControls())
            n += w->isEnabled() ? 1 : 0;
        return n;
    }
};

TEST_F(ShellBusy, ArmingCoversTheWindowAndATickThatCompletesEndsIt)
{
    startWindow(U"18000001");
    form_->show();
    tick();
    ScriptedOperation read{form_.get(), {1, 1, TFormSetting::opComplete}};
    form_->setDeferredOperation(2, read.op());

    form_->armDeferred(2);
    EXPECT_EQ(form_->loadGifTag(), 2);
    EXPECT_EQ(enabledDeviceControls(), 0);
    EXPECT_TRUE(form_->busyPanel->isVisible());
    EXPECT_EQ(form_->busyPanel->geometry(), form_->rect());
    EXPECT_TRUE(form_->busySpinner->isVisible());
    EXPECT_TRUE(form_->busySpinner->animating());
    EXPECT_EQ(form_->busySpinner->size(), QSize(296, 296));
    EXPECT_EQ(form_->busySpinner->pos(), SpinnerPosition(form_->frameGeometry().size(), QSize(296, 296)));
    EXPECT_TRUE(form_->TimerLoadGIF->isActive());
    EXPECT_EQ(form_->TimerLoadGIF->interval(), 5000);
    EXPECT_EQ(form_->TimerLoadGIF->timerType(), Qt::PreciseTimer) << "a coarse timer may tick up to 5 % early";
    EXPECT_EQ(read.runs, 0);  // nothing until the first tick

    // Not complete twice: the panel stays and the timer runs again.
    for (int run = 1; run <= 2; ++run) {
        form_->TimerLoadGIFTimer();
        EXPECT_FALSE(form_->TimerLoadGIF->isActive()) << "no tick while the operation runs";
        ASSERT_TRUE(form_->waitForIdle());
        EXPECT_EQ(read.runs, run);
        EXPECT_TRUE(form_->busyPanel->isVisible());
        EXPECT_TRUE(form_->TimerLoadGIF->isActive());
        EXPECT_EQ(enabledDeviceControls(), 0);
    }
    TimerTick();
    EXPECT_EQ(read.runs, 3);
    EXPECT_FALSE(read.timerRanDuringOperation);
    EXPECT_FALSE(form_->busyPanel->isVisible());
    EXPECT_FALSE(form_->busySpinner->animating());
    EXPECT_FALSE(form_->TimerLoadGIF->isActive());
    EXPECT_EQ(enabledDeviceControls(), 66);
    EXPECT_EQ(form_->loadGifTag(), 2);  // the tag is not reset
}

TEST_F(ShellBusy, TheTurningArcLeavesNoTraceOfItsEarlierFrames)
{
    startWindow(U"18000001");
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    tick();
    form_->armDeferred(3);
    BusySpinner* spinner = form_->busySpinner;
    QCoreApplication::sendPostedEvents(form_.get(), QEvent::UpdateRequest);
    // Frames come from the spinner's own timer, each repainting what it changes.
    const int firstAngle = spinner->angle();
    QTest::qWait(150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spinner->angle() != firstAngle; }, 2000));
    QCoreApplication::sendPostedEvents(form_.get(), QEvent::UpdateRequest);

    // On the screen, the picture as the frames left it; grabbed, the one frame
    // drawn whole at the current angle.
    const QPoint at = spinner->mapTo(form_.get(), QPoint(0, 0));
    const QImage onScreen =
        form_->screen()->grabWindow(form_->winId(), at.x(), at.y(), spinner->width(), spinner->height()).toImage();
    const QImage drawnWhole = spinner->grab().toImage();
    ASSERT_EQ(onScreen.size(), drawnWhole.size());
    EXPECT_TRUE(onScreen.convertToFormat(QImage::Format_RGB32) == drawnWhole.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ShellBusy, CompletionForAnOlderSeriesLeavesTheCriticalLevelsOff)
{
    startWindow(U"17000001");
    form_->show();
    tick();
    ScriptedOperation read{form_.get(), {TFormSetting::opComplete}};
    form_->setDeferredOperation(1, read.op());
    form_->armDeferred(1);
    TimerTick();
    EXPECT_EQ(read.runs, 1);
    EXPECT_FALSE(form_->busyPanel->isVisible());
    EXPECT_EQ(enabledDeviceControls(), 62);
    for (const char* name : {"EditTLimitMin", "EditTLimitMax", "EditRHLimitMin", "EditRHLimitMax"})
        EXPECT_FALSE(control(name)->isEnabled()) << name;
}

TEST_F(ShellBusy, AnInstrumentFoundAgainWhileBusyLeavesThePanelUpUntilCompletion)
{
    startWindow(U"18000001");
    form_->show();
    tick();
    ScriptedOperation read{form_.get(), {1, TFormSetting::opComplete}};
    form_->setDeferredOperation(2, read.op());
    form_->armDeferred(2);

    unplug();
    tick();
    plug(U"18000001");
    tick();
    // Supervision gives the controls back; the busy state goes on behind them.
    EXPECT_EQ(enabledDeviceControls(), 66);
    EXPECT_TRUE(form_->busy());
    EXPECT_TRUE(form_->busyPanel->isVisible());
    EXPECT_TRUE(form_->TimerLoadGIF->isActive());

    TimerTick();
    EXPECT_TRUE(form_->busyPanel->isVisible());
    TimerTick();
    EXPECT_FALSE(form_->busy());
    EXPECT_FALSE(form_->busyPanel->isVisible());
}

TEST_F(ShellBusy, TheHotKeyChangesTheTabsBehindThePanel)
{
    startWindow(U"18000001");
    form_->show();
    tick();
    form_->armDeferred(3);
    QTabWidget* pages = form_->pageTabs;
    form_->ServiceHotKeyActivated();
    for (QWidget* sheet : {form_->generalPage, form_->temperaturePage, form_->humidityPage, form_->pressurePage})
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(sheet)));
    EXPECT_TRUE(form_->busyPanel->isVisible());
    EXPECT_EQ(enabledDeviceControls(), 0);
}

TEST_F(ShellBusy, EraseRunsAtTheFirstTickAndCompletesAtTheThird)
{
    startWindow(U"18000001");
    form_->show();
    tick();
    int erases = 0;
    form_->setDeferredOperation(3, [&](std::function<void(int)> done) {
        ++erases;
        form_->runOperation(
            [](limer::DeviceLink& link) {
                link.eraseLog();
                return OpResult{};
            },
            [done](const OpResult&) { done(0); });
    });
    form_->armDeferred(3);
    TimerTick();
    EXPECT_EQ(erases, 1);
    EXPECT_EQ(form_->eraseTicks(), 1);
    EXPECT_TRUE(form_->TimerLoadGIF->isActive());
    TimerTick();
    EXPECT_EQ(erases, 1);
    EXPECT_TRUE(form_->busyPanel->isVisible());
    TimerTick();
    EXPECT_EQ(erases, 1);
    EXPECT_FALSE(form_->busyPanel->isVisible());
    EXPECT_FALSE(form_->TimerLoadGIF->isActive());
    EXPECT_EQ(form_->eraseTicks(), 0);
    EXPECT_EQ(enabledDeviceControls(), 66);
}

// The erase's ticks keep their schedule while its exchange runs on the
// device worker: the busy state ends at the third tick, 15 s after the
// click, however long the exchange takes; and the timer ticks precisely.
TEST_F(ShellBusy, EraseTicksKeepTheirScheduleWhileItsExchangeRuns)
{
    startWindow(U"18000001");
    form_->show();
    tick();
    EXPECT_EQ(form_->TimerLoadGIF->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(form_->TimerLoadGIF->interval(), 5000);

    // The device worker is held up, so the erase's exchange waits behind it.
    struct Hold {
        std::promise<void> release;
        std::shared_future<void> held = release.get_future().share();
        ~Hold() { letGo(); }
        void letGo()
        {
            if (!done) {
                done = true;
                release.set_value();
            }
        }
        bool done = false;
    } hold;
    form_->runOperation([held = hold.held](limer::DeviceLink&) {
        held.wait();
        return OpResult{};
    });

    control<QPushButton>("ButtonLogMemErase")->click();
    ASSERT_TRUE(form_->TimerLoadGIF->isActive());
    // A stop or a restart of the timer would move every tick after it.
    int timerChanges = 0;
    const QPropertyNotifier watch = form_->TimerLoadGIF->bindableActive().addNotifier([&] { ++timerChanges; });

    form_->TimerLoadGIFTimer();  // 5 s: the erase goes to the worker
    EXPECT_TRUE(form_->TimerLoadGIF->isActive());
    form_->TimerLoadGIFTimer();  // 10 s
    EXPECT_TRUE(form_->busy());
    EXPECT_EQ(timerChanges, 0);
    EXPECT_EQ(instruments_.at("sim:0")->eraseCount(), 0);  // still behind the held job
    form_->TimerLoadGIFTimer();  // 15 s: the busy state ends on time
    EXPECT_FALSE(form_->busy());
    EXPECT_FALSE(form_->busyPanel->isVisible());
    EXPECT_EQ(enabledDeviceControls(), 66);

    // The erase still goes out, once, and says so.
    hold.letGo();
    ASSERT_TRUE(form_->waitForIdle());
    EXPECT_EQ(instruments_.at("sim:0")->eraseCount(), 1);
    EXPECT_EQ(messages().last(), QStringLiteral("Отчистка всей памяти регистратора данных успешно выполнена"));
}

TEST_F(ShellBusy, AnOperationThatFailsOnTheLinkStillEnds)
{
    // The instrument goes between the click and the first tick: the erase's
    // exchange fails, the schedule goes on and the busy state ends; a read
    // whose exchange fails reports completion and ends at once.
    startWindow(U"18000001");
    form_->show();
    tick();
    unplug();
    bool eraseSent = true;
    form_->setDeferredOperation(3, [&](std::function<void(int)> done) {
        form_->runOperation(
            [&eraseSent](limer::DeviceLink& link) {
                eraseSent = link.eraseLog();
                return OpResult{};
            },
            [done](const OpResult&) { done(0); });
    });
    form_->armDeferred(3);
    for (int i = 0; i < 3; ++i)
        TimerTick();
    EXPECT_FALSE(eraseSent);
    EXPECT_FALSE(form_->busy());
    EXPECT_FALSE(form_->busyPanel->isVisible());

    form_->setDeferredOperation(2, [&](std::function<void(int)> done) {
        form_->runOperation(
            [](limer::DeviceLink& link) {
                OpResult r;
                if (!link.readParam(limer::paramLogInterval))
                    r.logLine(limer::kNoLinkMessage);
                return r;
            },
            [done](const OpResult&) { done(TFormSetting::opComplete); });
    });
    form_->armDeferred(2);
    TimerTick();
    EXPECT_FALSE(form_->busy());
    EXPECT_EQ(messages().last(), QString::fromUtf8(limer::kNoLinkMessage));
}

// The page's own deferred operations, with the instrument gone between the
// click and the first tick: each ends with the one error line and gives the
// controls back, instead of repeating.
TEST_F(ShellBusy, EachDeferredOperationThatLosesTheInstrumentEndsWithOneErrorLine)
{
    struct Case {
        const char* button;
        int ticks;  // ticks until the busy state ends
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
        form_->show();
        tick();
        const int linesBefore = static_cast<int>(messages().size());
        control<QPushButton>(c.button)->click();
        instruments_.at("sim:0")->unplug();
        for (int i = 1; i < c.ticks; ++i) {
            TimerTick();
            EXPECT_TRUE(form_->busy()) << "tick " << i;
        }
        TimerTick();
        EXPECT_FALSE(form_->busy());
        EXPECT_FALSE(form_->busyPanel->isVisible());
        EXPECT_FALSE(form_->TimerLoadGIF->isActive());
        EXPECT_EQ(enabledDeviceControls(), 66);
        EXPECT_EQ(messages().mid(linesBefore), QStringList{noLink});
        if (!c.notLogged.isEmpty()) {
            EXPECT_FALSE(messages().contains(c.notLogged));
        }
        form_.reset();
    }
}

TEST_F(ShellBusy, ADeferredOperationThatEndsWithNoInstrumentLeavesTheControlsOff)
{
    for (const auto& [button, ticks] :
         {std::pair{"ButtonLogReadAll", 1}, std::pair{"ButtonWiFiReadAll", 1}, std::pair{"ButtonLogMemErase", 3}}) {
        SCOPED_TRACE(button);
        startWindow(U"18000001");
        form_->show();
        tick();
        control<QPushButton>(button)->click();
        unplug();
        tick();  // supervision sees it go while the operation waits
        for (int i = 0; i < ticks; ++i)
            TimerTick();
        EXPECT_FALSE(form_->busy());
        EXPECT_EQ(enabledDeviceControls(), 0);
        tick();
        EXPECT_EQ(enabledDeviceControls(), 0) << "nothing found, nothing enabled";

        plug(U"18000001");
        tick();
        EXPECT_EQ(enabledDeviceControls(), 66);
        form_.reset();
    }
}

TEST_F(ShellBusy, TheDeferredButtonsArmTheirTags)
{
    startWindow(U"18000001");
    form_->show();
    tick();
    const std::pair<const char*, int> buttons[] = {
        {"ButtonWiFiReadAll", 1}, {"ButtonLogReadAll", 2}, {"ButtonLogMemErase", 3}};
    for (const auto& [name, tag] : buttons) {
        int runs = 0;
        form_->setDeferredOperation(tag, [&runs](std::function<void(int)> done) {
            ++runs;
            done(TFormSetting::opComplete);
        });
        control<QPushButton>(name)->click();
        EXPECT_TRUE(form_->busy()) << name;
        EXPECT_EQ(form_->loadGifTag(), tag) << name;
        EXPECT_FALSE(control(name)->isEnabled()) << name;
        for (int i = 0; i < 3 && form_->busy(); ++i)
            TimerTick();
        EXPECT_FALSE(form_->busy()) << name;
        EXPECT_EQ(runs, 1) << name;
    }
}

TEST(SpinnerPlacement, HalvesAreTruncatedSeparately)
{
    struct Case {
        QSize outer, picture;
        QPoint at;
    };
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
    void configure(FormOptions& options) override
    {
        options.eventLogPath = dir_.filePath(QStringLiteral("events.log"));
        options.reportTracePath = dir_.filePath(QStringLiteral("reports.trace"));
    }
    QStringList fileLines(const QString& name) const
    {
        QFile f(dir_.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QTemporaryDir dir_;
};

TEST_F(ShellFiles, EventLogFileHoldsEveryLineAsLogged)
{
    startWindow(U"18000001");
    tick();
    form_->addLogLineDirect(QStringLiteral("192.168.1.1"));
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
    ASSERT_TRUE(form_->waitForIdle());
    ASSERT_EQ(instruments_.at("sim:0")->text(limer::paramPassw, limer::kNameBlockBytes), password.toStdString());
    control<QLineEdit>("EditPassw")->clear();
    control<QPushButton>("ButtonWiFiReadAll")->click();
    form_->TimerLoadGIFTimer();
    ASSERT_TRUE(form_->waitForIdle());
    ASSERT_FALSE(form_->busy());
    EXPECT_EQ(control<QLineEdit>("EditPassw")->text(), password);

    const QStringList trace = fileLines(QStringLiteral("reports.trace"));
    ASSERT_GE(trace.size(), 2 * (41 + 38));
    // The password's groups as they travel (least significant byte first),
    // and what a later request carries over of them.
    for (const QString& line : trace) {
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
    for (int c = 0xc0; c <= 0xdf; ++c)
        password += static_cast<char>(c);
    form_->runOperation([&](limer::DeviceLink& link) {
        std::vector<limer::ParamWrite> writes;
        for (int i = 0; i < 8; ++i) {
            std::int32_t v = 0;
            for (int b = 0; b < 4; ++b)
                v = static_cast<std::int32_t>((static_cast<std::uint32_t>(v) << 8)
                                              | static_cast<std::uint8_t>(password[i * 4 + b]));
            writes.push_back({static_cast<std::uint16_t>(limer::paramPassw + i), v});
        }
        link.writeSequence(writes);
        for (std::uint16_t p = limer::paramNetName + 7; p <= limer::paramIPAddr; ++p)
            link.readParam(p);
        return OpResult{};
    });
    ASSERT_TRUE(form_->waitForIdle());
    const QStringList trace = fileLines(QStringLiteral("reports.trace"));
    ASSERT_GE(trace.size(), 2 * (10 + 10));
    for (const QString& line : trace) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("> ")) || line.startsWith(QStringLiteral("< ")))
            << line.toStdString();
        EXPECT_EQ(line.size(), 2 + 10 * 3 - 1) << line.toStdString();
        const QStringList bytes = line.mid(2).split(QLatin1Char(' '));
        for (const QString& b : bytes) {
            bool ok = false;
            const int v = b.toInt(&ok, 16);
            EXPECT_FALSE(ok && v >= 0xc0 && v <= 0xdf) << "password byte in: " << line.toStdString();
        }
    }
    EXPECT_TRUE(trace.filter(QStringLiteral("**")).size() >= 16);
}

}  // namespace
