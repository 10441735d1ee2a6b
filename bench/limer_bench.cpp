// limer-bench: what the window costs on top of the instrument.
//
// Against the simulated instrument with 1 ms latency each way it measures:
//  - every page operation of the window, from its handler to its result
//    applied on the window's thread, paired in the same run with as many bare
//    exchanges (counted in the instrument's journal) on a thread of their own;
//    and the longest the window's thread was busy with one event meanwhile;
//  - the discovery tick's longest stall of the window's thread;
//  - a bare exchange against the latency asked;
//  - the cost of one event-log line at 0, 10,000 and 100,000 lines, and that
//    the newest line stays selected and in view;
//  - when TimerLoadGIF first ticks after a deferred read is armed;
//  - the idle CPU and wake-ups of the running program (limer-config
//    --simulate) from /proc.
// It prints one table and exits with 1 when a target is missed (2 when the
// benchmark itself could not run). Run it through scripts/bench.sh.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/device_worker.h"
#include "app/event_log.h"
#include "app/field_presentation.h"
#include "app/main_window.h"
#include "app/operation_runner.h"
#include "device/link.h"
#include "device/params.h"
#include "device/sim_instrument.h"

#ifndef LIMER_PROGRAM_PATH
#define LIMER_PROGRAM_PATH ""
#endif

namespace {

using Id = ButtonId;

using namespace std::chrono;
using limer::SimInstrument;
using limer::SimTransport;

constexpr microseconds kLatency{1000};
constexpr double kManyExchangesTarget = 1.03;
constexpr double kOneExchangeTarget = 1.10;
constexpr double kStallTargetMs = 16.0;
constexpr double kSimLatencyTarget = 1.02;
constexpr double kLogLineTarget = 1.2;
constexpr double kIdleCpuTargetPercent = 0.3;
constexpr double kIdleWakeupsTarget = 10.0;  // per second; see README
constexpr int kLoadGifIntervalMs = 5000;

// ---- Time on the window's thread ------------------------------------------

// Times every event the window's thread dispatches from its event loop (the
// outermost ones: nested sends belong to their caller). The longest of them
// is the longest the window could not react.
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Other threads (the device worker) deliver their events here too.
        if (depth_ > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++depth_;
        const qint64 start = clock_.nsecsElapsed();
        const bool result = QApplication::notify(receiver, event);
        const qint64 end = clock_.nsecsElapsed();
        --depth_;
        if (recording_) {
            busy_ += end - start;
            if (qEnvironmentVariableIsSet("LIMER_BENCH_TRACE"))
                std::fprintf(stderr, "  %8.3f ms: %.3f ms event %d to %s\n", double(start) / 1e6,
                             double(end - start) / 1e6, int(event->type()), receiver->metaObject()->className());
            longest_ = std::max(longest_, end - start);
            // The device worker's result events: an operation's result
            // is applied in the last of them.
            if (event->type() == DeviceWorker::resultsEventType() && qobject_cast<DeviceWorker*>(receiver)) {
                lastContinuationEnd_ = end;
                if (afterContinuation)
                    afterContinuation();
            }
        }
        return result;
    }

    // Called after each continuation while recording (not timed).
    std::function<void()> afterContinuation;

    qint64 now() const { return clock_.nsecsElapsed(); }
    void startRecording()
    {
        longest_ = 0;
        busy_ = 0;
        lastContinuationEnd_ = 0;
        recording_ = true;
    }
    void stopRecording() { recording_ = false; }
    qint64 longest() const { return longest_; }
    qint64 busy() const { return busy_; }
    qint64 lastContinuationEnd() const { return lastContinuationEnd_; }
    void startClock() { clock_.start(); }

private:
    QElapsedTimer clock_;
    int depth_ = 0;
    bool recording_ = false;
    qint64 longest_ = 0;
    qint64 busy_ = 0;
    qint64 lastContinuationEnd_ = 0;
};

BenchApplication* App() { return static_cast<BenchApplication*>(QCoreApplication::instance()); }

// ---- Statistics ----------------------------------------------------------

struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
};

Summary Summarise(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// ---- The table -------------------------------------------------------------

struct Row {
    std::string figure;
    std::string measured;
    std::string target;
    double ratio = 0;  // the figure against its target's measure
    bool pass = true;
    bool informative = false;  // no target: shown, never fails
};

std::vector<Row> rows;
bool benchFailed = false;  // the benchmark itself went wrong

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string Range(const Summary& s, const char* unit, int decimals)
{
    return Format("%.*f%s [%.*f-%.*f]", decimals, s.median, unit, decimals, s.min, decimals, s.max);
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "limer-bench: %s\n", what.c_str());
    benchFailed = true;
}

// ---- Time the machine took away ---------------------------------------------
//
// Other work on a shared machine makes a thread wait for a core now and then;
// that wait is the machine's, not the program's. The kernel counts it per
// thread (schedstat: the second number, nanoseconds runnable but waiting).
// A measurement during which our threads waited longer than a tolerance is
// taken again; nothing is subtracted from what is kept.

// Nanoseconds thread tid (0: the calling thread) has waited for a core.
qint64 RunQueueWaitNs(qint64 tid = 0)
{
    const QString path = tid == 0 ? QStringLiteral("/proc/thread-self/schedstat")
                                  : QStringLiteral("/proc/self/task/%1/schedstat").arg(tid);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(file.readAll()).split(u' ').value(1).toLongLong();
}

// The thread of this process named name (QThread names its thread after its
// object name), or 0.
qint64 ThreadNamed(const QString& name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromLatin1(comm.readAll()).trimmed() == name)
            return tid.toLongLong();
    }
    return 0;
}

void PrintTable()
{
    std::size_t w0 = 6, w1 = 8, w2 = 6;
    for (const Row& r : rows) {
        w0 = std::max(w0, r.figure.size());
        w1 = std::max(w1, r.measured.size());
        w2 = std::max(w2, r.target.size());
    }
    std::printf("%-*s  %-*s  %-*s  %7s  %s\n", int(w0), "figure", int(w1), "measured", int(w2), "target", "ratio", "");
    std::printf("%s\n", std::string(w0 + w1 + w2 + 22, '-').c_str());
    for (const Row& r : rows) {
        const char* verdict = r.informative ? "" : (r.pass ? "ok" : "MISSED");
        std::printf("%-*s  %-*s  %-*s  %7.3f  %s\n", int(w0), r.figure.c_str(), int(w1), r.measured.c_str(), int(w2),
                    r.target.c_str(), r.ratio, verdict);
    }
}

// ---- Bare exchanges ------------------------------------------------------

// A simulated instrument with nothing in front of it but the device link, on
// a thread of its own, as the device worker's thread is.
class BareLink {
public:
    BareLink()
    {
        SimInstrument::Options options;
        options.latency = kLatency;
        instrument_ = std::make_shared<SimInstrument>(options);
        transport_.add(instrument_, "bare:0");
        link_.setHandle(transport_.open("bare:0", nullptr));
    }

    // Seconds for n exchanges, timed on the exchanging thread; waited, the
    // part of them it waited for a core.
    double run(int n, double* waited = nullptr)
    {
        double seconds = 0;
        exchange(n, [&](double total, const std::vector<double>&) { seconds = total; });
        if (waited)
            *waited = waited_;
        return seconds;
    }

    // Milliseconds of each of n exchanges.
    std::vector<double> each(int n)
    {
        std::vector<double> out;
        exchange(n, [&](double, const std::vector<double>& times) { out = times; });
        return out;
    }

private:
    template <class Done>
    void exchange(int n, Done done)
    {
        bool ok = true;
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(n));
        double total = 0;
        std::thread worker([&] {
            // Untimed: the thread's first exchange also sets the thread up.
            ok = link_.readParam(limer::paramLogInterval).has_value();
            const qint64 waitedBefore = RunQueueWaitNs();
            const auto start = steady_clock::now();
            auto last = start;
            for (int i = 0; i < n; ++i) {
                ok = link_.readParam(limer::paramLogInterval).has_value() && ok;
                const auto now = steady_clock::now();
                times.push_back(duration<double, std::milli>(now - last).count());
                last = now;
            }
            total = duration<double>(last - start).count();
            waited_ = double(RunQueueWaitNs() - waitedBefore) / 1e9;
        });
        worker.join();
        if (!ok)
            Fail("a bare exchange failed");
        done(total, times);
    }

private:
    std::shared_ptr<SimInstrument> instrument_;
    SimTransport transport_;
    limer::DeviceLink link_;
    double waited_ = 0;
};

// ---- The window under test -------------------------------------------------

// The simulated transport, with the time each report went out and each reply
// came back noted (trace output only: where the window's share goes).
std::atomic<qint64> firstWriteNs{0}, lastReadNs{0};

qint64 SteadyNs() { return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(); }

class NotingTransport : public limer::HidTransport {
public:
    explicit NotingTransport(std::unique_ptr<SimTransport> inner) : inner_(std::move(inner)) {}
    bool initialise() override { return inner_->initialise(); }
    std::string libraryName() const override { return inner_->libraryName(); }
    std::optional<std::vector<limer::HidDeviceInfo>> enumerate(std::uint16_t vendorId) override
    {
        return inner_->enumerate(vendorId);
    }
    std::unique_ptr<limer::HidHandle> open(const std::string& path, limer::OpenFailure* failure) override
    {
        struct Handle : limer::HidHandle {
            std::unique_ptr<limer::HidHandle> inner;
            int write(std::span<const std::uint8_t> data) override
            {
                qint64 zero = 0;
                firstWriteNs.compare_exchange_strong(zero, SteadyNs());
                return inner->write(data);
            }
            int read(std::span<std::uint8_t> data, int timeoutMs) override
            {
                const int n = inner->read(data, timeoutMs);
                if (timeoutMs > 0)
                    lastReadNs = SteadyNs();
                return n;
            }
        };
        auto handle = inner_->open(path, failure);
        if (!handle)
            return nullptr;
        auto noted = std::make_unique<Handle>();
        noted->inner = std::move(handle);
        return noted;
    }

private:
    std::unique_ptr<SimTransport> inner_;
};

// The window's timers tick only when the benchmark says (as in its tests).
class HeldTimers : public QObject {
public:
    explicit HeldTimers(QWidget& window) : QObject(&window)
    {
        for (const char* name : {"Timer1", "TimerLoadGIF", "TimerDateTime"})
            window.findChild<QTimer*>(QString::fromLatin1(name))->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
};

void Tick(MainWindow& form, const char* timer)
{
    QMetaObject::invokeMethod(form.findChild<QTimer*>(QString::fromLatin1(timer)), "timeout", Qt::DirectConnection);
}

QTabWidget* Tabs(MainWindow& form) { return form.findChild<QTabWidget*>(QStringLiteral("PageControl")); }

struct Bench {
    std::shared_ptr<SimInstrument> instrument;
    qint64 deviceThread = 0;  // the window's device worker
    std::unique_ptr<MainWindow> form;
    QStringList errors;
};

std::unique_ptr<Bench> StartWindow(bool withInstrument, bool manualTimers)
{
    auto bench = std::make_unique<Bench>();
    auto transport = std::make_unique<SimTransport>();
    if (withInstrument) {
        SimInstrument::Options options;
        options.latency = kLatency;
        bench->instrument = std::make_shared<SimInstrument>(options);
        transport->add(bench->instrument);
    }
    WindowOptions options;
    options.transport = std::make_unique<NotingTransport>(std::move(transport));
    options.settings = LoadedSettings{};  // the defaults, never the user's
    Bench* b = bench.get();
    options.errorReporter = [b](const QString& message) { b->errors << message; };
    bench->form = std::make_unique<MainWindow>(std::move(options));
    if (manualTimers)
        new HeldTimers(*bench->form);
    bench->form->show();
    QCoreApplication::processEvents();
    bench->deviceThread = ThreadNamed(QStringLiteral("device"));
    if (bench->deviceThread == 0)
        Fail("the window's device thread was not found");
    return bench;
}

// Runs the event loop until idle() holds, waking only for events, so that no
// sleep of ours lands in what is measured; false after timeoutMs.
bool RunUntil(const std::function<bool()>& idle, int timeoutMs = 30000)
{
    QElapsedTimer limit;
    limit.start();
    QTimer watchdog;  // wakes the loop now and then, should a reply never come
    watchdog.start(100);
    while (!idle()) {
        if (limit.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Until the window's device worker has nothing left.
bool RunUntilIdle(MainWindow& form, int timeoutMs = 30000)
{
    return RunUntil([&form] { return form.operations().idle(); }, timeoutMs);
}

// Lets what was posted (paints among them) run.
void Settle(int ms = 20)
{
    QElapsedTimer t;
    t.start();
    while (!t.hasExpired(ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Timed {
    double wallMs = 0;  // handler start to the result applied
    double waitedMs = 0;  // meanwhile, the window's and the device thread's waits for a core
    double stallMs = 0;  // longest single event on the window's thread
    double busyMs = 0;  // all the events on the window's thread, painting included
    int exchanges = 0;  // reports the instrument received
};

// Runs action from the window's event loop, as a click would, and waits for
// every device job it started to be applied.
std::optional<Timed> TimeOnWindow(Bench& bench, const std::function<void()>& action)
{
    BenchApplication* app = App();
    bench.instrument->clearJournal();
    const qint64 deviceThread = bench.deviceThread;
    auto waits = [deviceThread] { return RunQueueWaitNs() + RunQueueWaitNs(deviceThread); };
    qint64 waitedBefore = 0, waitedAfter = 0;
    qint64 start = 0, startSteady = 0, clickEnd = 0, continuationEnd = 0;
    app->afterContinuation = [&] {
        continuationEnd = SteadyNs();
        waitedAfter = waits();
    };
    app->startRecording();
    QMetaObject::invokeMethod(
        app,
        [&] {
            waitedBefore = waits();
            firstWriteNs = 0;
            start = app->now();
            startSteady = SteadyNs();
            action();
            clickEnd = SteadyNs();
        },
        Qt::QueuedConnection);
    QCoreApplication::processEvents();  // runs the action
    if (!RunUntilIdle(*bench.form)) {
        app->stopRecording();
        Fail("the window did not finish an operation");
        return std::nullopt;
    }
    Settle();  // the result painted: part of the stall, not of the wall time
    app->stopRecording();
    app->afterContinuation = nullptr;
    const qint64 waited = waitedAfter - waitedBefore;
    Timed t;
    t.exchanges = static_cast<int>(bench.instrument->received().size());
    const qint64 end = app->lastContinuationEnd();
    if (start == 0 || end <= start) {
        Fail("an operation's result never reached the window");
        return std::nullopt;
    }
    t.wallMs = double(end - start) / 1e6;
    t.waitedMs = double(waited) / 1e6;
    t.stallMs = double(app->longest()) / 1e6;
    t.busyMs = double(app->busy()) / 1e6;
    if (qEnvironmentVariableIsSet("LIMER_BENCH_TRACE"))
        std::fprintf(stderr, "op: handler %.3f ms, to first write %.3f ms, last reply to applied %.3f ms\n",
                     double(clickEnd - startSteady) / 1e6, double(firstWriteNs - startSteady) / 1e6,
                     double(continuationEnd - lastReadNs) / 1e6);
    return t;
}

QWidget* PageOf(MainWindow& form, QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (w->parentWidget() && w->parentWidget()->parentWidget() == Tabs(form))
            return w;
    }
    return nullptr;
}

// One page operation: how to prepare it (not timed), what the operator's
// handler is (timed), what to do afterwards (not timed).
struct Operation {
    std::string name;
    QPushButton* button = nullptr;  // the page the operation is on
    std::function<void(MainWindow&)> prepare;
    std::function<void(MainWindow&)> run;
    std::function<void(MainWindow&)> finish;
};

std::function<void(MainWindow&)> Click(QPushButton* button)
{
    return [button](MainWindow&) { button->click(); };
}

template <class W = QPushButton>
W* Control(const MainWindow& form, const ControlKey& key)
{
    for (const ::Control* control : AllControls())
        if (control->key == key)
            return form.findChild<W*>(QString::fromLatin1(control->objectName));
    return nullptr;
}

// The text fields on the page of a button.
std::vector<QLineEdit*> TextFieldsBeside(MainWindow& form, QPushButton* button)
{
    std::vector<QLineEdit*> edits;
    for (const ::Control* row : AllControls()) {
        if (row->widget != Widget::LineEdit && row->widget != Widget::AddressEdit)
            continue;
        auto* edit = Control<QLineEdit>(form, row->key);
        if (edit && PageOf(form, edit) == PageOf(form, button))
            edits.push_back(edit);
    }
    return edits;
}

// A read fills fields with what the instrument holds. Every run reads the
// same instrument, and the window does not set a text a field already shows
// as it would leave it; so, untimed, the text fields of the read's page are
// emptied before it, and those it did not fill get their text back after it:
// every timed read shows its values, as one that brings news does.
struct EmptiedFields {
    std::vector<QLineEdit*> edits;
    std::vector<QString> texts;
    void empty()
    {
        texts.clear();
        for (QLineEdit* edit : edits) {
            texts.push_back(edit->text());
            edit->setText(QString());
        }
    }
    void refill()
    {
        for (std::size_t i = 0; i < edits.size(); ++i) {
            if (edits[i]->text().isEmpty())
                edits[i]->setText(texts[i]);
        }
    }
};

// The window's operations, with their buttons found before any is timed.
std::vector<Operation> Operations(MainWindow& form)
{
    using F = MainWindow;
    std::vector<Operation> ops;
    auto click = [&](const char* name, Id field, std::function<void(F&)> prepare = {}) {
        QPushButton* button = Control(form, field);
        ops.push_back({name, button, std::move(prepare), Click(button), {}});
    };
    auto emptied = [&](QPushButton* button) {
        auto fields = std::make_shared<EmptiedFields>();
        fields->edits = TextFieldsBeside(form, button);
        return fields;
    };
    auto read = [&](const char* name, Id field) {
        QPushButton* button = Control(form, field);
        auto fields = emptied(button);
        ops.push_back(
            {name, button, [fields](F&) { fields->empty(); }, Click(button), [fields](F&) { fields->refill(); }});
    };
    read("ButtonTempOffsetReadClick", Id::TempOffsetRead);
    click("ButtonTempOffsetWriteClick", Id::TempOffsetWrite);
    read("ButtonTempSlopeReadClick", Id::TempSlopeRead);
    click("ButtonTempSlopeWriteClick", Id::TempSlopeWrite);
    read("ButtonTempReadAllClick", Id::TempReadAll);
    click("ButtonTempWriteAllClick", Id::TempWriteAll);
    read("ButtonHumiOffsetReadClick", Id::HumiOffsetRead);
    click("ButtonHumiOffsetWriteClick", Id::HumiOffsetWrite);
    read("ButtonHumiSlopeReadClick", Id::HumiSlopeRead);
    click("ButtonHumiSlopeWriteClick", Id::HumiSlopeWrite);
    read("ButtonHumiReadAllClick", Id::HumiReadAll);
    click("ButtonHumiWriteAllClick", Id::HumiWriteAll);
    read("ButtonPressOffsetReadClick", Id::PressOffsetRead);
    click("ButtonPressOffsetWriteClick", Id::PressOffsetWrite);
    read("ButtonPressSlopeReadClick", Id::PressSlopeRead);
    click("ButtonPressSlopeWriteClick", Id::PressSlopeWrite);
    read("ButtonDeviceNumberReadClick", Id::DeviceNumberRead);
    click("ButtonDeviceNumberWriteClick", Id::DeviceNumberWrite,
          [](F& f) { Control<QLineEdit>(f, limer::pages::SettingId::DeviceNumber)->setText(QStringLiteral("1234")); });
    click("ButtonDeviceInitClick", Id::DeviceInit);
    read("ButtonNumRecordClick", Id::NumRecord);
    click("ButtonLogWriteAllClick", Id::LogWriteAll);
    click("ButtonWiFiWriteAllClick", Id::WiFiWriteAll);
    // The deferred operations run in TimerLoadGIF's tick: armed by their
    // button first, the tick is what is timed.
    auto tick = [](F& f) { Tick(f, "TimerLoadGIF"); };
    auto completeErase = [](F& f) {
        Tick(f, "TimerLoadGIF");
        Tick(f, "TimerLoadGIF");
    };
    auto deferred = [&](const char* name, Id field, std::function<void(F&)> then = {}) {
        QPushButton* button = Control(form, field);
        ops.push_back({name, button, Click(button), tick, std::move(then)});
    };
    auto deferredRead = [&](const char* name, Id field) {
        QPushButton* button = Control(form, field);
        auto fields = emptied(button);
        ops.push_back({name, button,
                       [fields, button](F&) {
                           fields->empty();
                           button->click();
                       },
                       tick, [fields](F&) { fields->refill(); }});
    };
    deferredRead("TimerLoadGIFTimer: ReadLogSettings", Id::LogReadAll);
    deferredRead("TimerLoadGIFTimer: ReadWiFiSettings", Id::WiFiReadAll);
    deferred("TimerLoadGIFTimer: EraseLogMemory", Id::LogMemErase, completeErase);
    return ops;
}

void BenchOperations(int runs)
{
    auto bench = StartWindow(true, true);
    MainWindow& form = *bench->form;
    Tick(form, "Timer1");
    if (!RunUntilIdle(form) || !Control(form, Id::TempReadAll)->isEnabled()) {
        Fail("the window did not find the simulated instrument");
        return;
    }
    form.toggleServicePages();  // the service pages, as the hot key shows them
    Settle(100);
    BareLink bare;

    const std::vector<Operation> ops = Operations(form);
    struct Samples {
        std::vector<double> ratio, wall, bare, stall, busy;
        int exchanges = -1;
        int disturbedKept = 0;  // pairs kept although the machine took a core
    };
    std::vector<Samples> samples(ops.size());
    std::vector<double> tickStalls;

    // One pair: the operation on the window and as many bare exchanges, back
    // to back, in turns first. Nothing is subtracted: a pair during which the
    // machine made one of our threads wait for a core longer than the
    // tolerance is run again, up to kAttempts times; then the least disturbed
    // pair is kept.
    constexpr int kAttempts = 6;
    struct Pair {
        Timed window;
        double bareMs = 0;
        double disturbanceMs = 0;  // over the tolerance, the larger side
    };
    auto runPair = [&](std::size_t i, bool bareFirst) -> std::optional<Pair> {
        const Operation& op = ops[i];
        if (QWidget* page = PageOf(form, op.button))
            Tabs(form)->setCurrentWidget(page);
        if (op.prepare)
            op.prepare(form);
        Settle();
        double bareSeconds = 0, bareWaited = 0;
        const int known = samples[i].exchanges;
        if (bareFirst && known > 0)
            bareSeconds = bare.run(known, &bareWaited);
        const std::optional<Timed> t = TimeOnWindow(*bench, [&] { op.run(form); });
        if (op.finish) {
            op.finish(form);
            RunUntilIdle(form);
        }
        if (!t)
            return std::nullopt;
        if (!bench->errors.isEmpty()) {
            Fail(op.name + " showed an error: " + bench->errors.join(QStringLiteral("; ")).toStdString());
            return std::nullopt;
        }
        if (form.operations().busy()) {
            Fail(op.name + " left the window busy");
            return std::nullopt;
        }
        if (t->exchanges == 0) {
            Fail(op.name + " sent nothing to the instrument");
            return std::nullopt;
        }
        if (known >= 0 && known != t->exchanges) {
            Fail(op.name + " changed its number of exchanges between runs");
            return std::nullopt;
        }
        samples[i].exchanges = t->exchanges;
        if (!bareFirst || known <= 0)
            bareSeconds = bare.run(t->exchanges, &bareWaited);
        Pair pair{*t, bareSeconds * 1e3, 0};
        const double tolerance = std::max(0.05, 0.005 * pair.bareMs);
        pair.disturbanceMs = std::max(t->waitedMs, bareWaited * 1e3) - tolerance;
        return pair;
    };

    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < ops.size(); ++i) {
            std::optional<Pair> best;
            for (int attempt = 0; attempt < kAttempts; ++attempt) {
                const bool bareFirst = (run + static_cast<int>(i) + attempt) % 2 == 1;
                const std::optional<Pair> pair = runPair(i, bareFirst);
                if (!pair)
                    return;
                if (!best || pair->disturbanceMs < best->disturbanceMs)
                    best = pair;
                if (best->disturbanceMs <= 0)
                    break;
            }
            if (best->disturbanceMs > 0)
                ++samples[i].disturbedKept;
            samples[i].ratio.push_back(best->window.wallMs / best->bareMs);
            samples[i].wall.push_back(best->window.wallMs);
            samples[i].bare.push_back(best->bareMs);
            samples[i].stall.push_back(best->window.stallMs);
            samples[i].busy.push_back(best->window.busyMs);
        }
        // A discovery tick with the instrument attached and known.
        auto tick = TimeOnWindow(*bench, [&] { Tick(form, "Timer1"); });
        if (!tick)
            return;
        tickStalls.push_back(tick->stallMs);
    }

    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Samples& s = samples[i];
        const double target = s.exchanges == 1 ? kOneExchangeTarget : kManyExchangesTarget;
        const Summary ratio = Summarise(s.ratio);
        const Summary wall = Summarise(s.wall);
        const Summary bareMs = Summarise(s.bare);
        rows.push_back({Format("%s (%d exch.), window / bare", ops[i].name.c_str(), s.exchanges),
                        Format("%.2f / %.2f ms, ratio %.3f-%.3f%s", wall.median, bareMs.median, ratio.min, ratio.max,
                               s.disturbedKept ? Format(", %d disturbed", s.disturbedKept).c_str() : ""),
                        Format("<= %.2f x bare", target), ratio.median, ratio.median <= target});
        const Summary stall = Summarise(s.stall);
        rows.push_back({Format("%s, longest stall", ops[i].name.c_str()),
                        Format("%s; busy %.2f ms", Range(stall, " ms", 2).c_str(), Summarise(s.busy).median),
                        Format("<= %.0f ms", kStallTargetMs), stall.median / kStallTargetMs,
                        stall.median <= kStallTargetMs});
    }
    const Summary tick = Summarise(tickStalls);
    rows.push_back({"Timer1Timer (discovery tick), longest stall", Range(tick, " ms", 2),
                    Format("<= %.0f ms", kStallTargetMs), tick.median / kStallTargetMs, tick.median <= kStallTargetMs});
}

// ---- The device worker alone --------------------------------------------------

// What the two hand-overs between the threads cost by themselves on this
// machine: one exchange posted to the device worker from a sleeping window
// loop, its (empty) continuation run back on this thread, paired with one
// bare exchange. The window's operations of one exchange pay this and their
// own handler and result on top; shown for reference, no target.
void BenchWorkerRoundTrip(int runs)
{
    SimInstrument::Options options;
    options.latency = kLatency;
    auto transport = std::make_unique<SimTransport>();
    transport->add(std::make_shared<SimInstrument>(options));
    DeviceWorker worker(std::move(transport));
    bool found = false;
    worker.loadHidLibrary(std::chrono::milliseconds(5000));
    worker.findDevice([&](const limer::DiscoveryResult& result) { found = result.found; });
    const auto workerIdle = [&worker] { return worker.pendingJobs() == 0; };
    if (!RunUntil(workerIdle) || !found) {
        Fail("the device worker did not find the simulated instrument");
        return;
    }
    BareLink bare;
    std::vector<double> ratios, walls, bares;
    constexpr int kPerRun = 20;
    for (int i = 0; i < runs * kPerRun; ++i) {
        Settle();  // the threads asleep, as before an operator's click
        bool ok = false;
        const qint64 start = SteadyNs();
        worker.execute([&ok](limer::DeviceLink& link, limer::Discovery&) -> DeviceWorker::UiContinuation {
            ok = link.readParam(limer::paramLogInterval).has_value();
            return [] {};
        });
        const bool back = RunUntil(workerIdle);
        const qint64 end = SteadyNs();
        if (!back || !ok) {
            Fail("an exchange through the device worker failed or never came back");
            return;
        }
        const double bareMs = bare.run(1) * 1e3;
        walls.push_back(double(end - start) / 1e6);
        bares.push_back(bareMs);
        ratios.push_back(walls.back() / bareMs);
    }
    const Summary ratio = Summarise(ratios);
    rows.push_back({"device worker alone, 1 exch. and back, no window / bare",
                    Format("%.2f / %.2f ms, ratio %.3f-%.3f", Summarise(walls).median, Summarise(bares).median,
                           ratio.min, ratio.max),
                    "(reference)", ratio.median, true, true});
}

// ---- The simulated instrument alone ----------------------------------------

void BenchSimLatency(int runs)
{
    // Each exchange on its own: a moment the machine takes the core away
    // shows as one slow exchange, not as a slower simulated instrument.
    BareLink bare;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const std::vector<double> some = bare.each(200);
        times.insert(times.end(), some.begin(), some.end());
    }
    std::sort(times.begin(), times.end());
    const double median = Summarise(times).median;
    const double p90 = times[times.size() * 9 / 10];
    const double asked = 2.0 * double(kLatency.count()) / 1e3;
    rows.push_back({"bare simulated exchange (1 ms each way), median",
                    Format("%.4f ms (90th pct %.4f, %zu exch.)", median, p90, times.size()),
                    Format("<= %.2f x %.0f ms", kSimLatencyTarget, asked), median / asked,
                    median / asked <= kSimLatencyTarget});
}

// ---- The event log --------------------------------------------------------

void BenchEventLog(int rounds)
{
    constexpr int kLines = 200;
    const int sizes[] = {0, 10000, 100000};
    std::vector<double> cost[3];
    for (int round = 0; round < rounds; ++round) {
        auto bench = StartWindow(false, true);
        MainWindow& form = *bench->form;
        auto* list = form.findChild<QTableView*>(QStringLiteral("ListBox1"));
        EventLog& log = form.operations().eventLog();
        Settle(50);
        for (int k = 0; k < 3; ++k) {
            while (log.count() < sizes[k])
                form.operations().logDirect(
                    QStringLiteral("12:00:00 -> Чтение калибровочных коэффициентов успешно выполнено"));
            Settle(50);
            std::vector<double> lines;
            for (int n = 0; n < kLines; ++n) {
                const qint64 start = App()->now();
                form.operations().log(QStringLiteral("Запись калибровочных коэффициентов успешно выполнена"));
                const qint64 mid = App()->now();
                QCoreApplication::processEvents();  // the new line painted
                if (qEnvironmentVariableIsSet("LIMER_BENCH_TRACE") && n % 50 == 0)
                    std::fprintf(stderr, "log line: call %.3f ms, events %.3f ms\n", double(mid - start) / 1e6,
                                 double(App()->now() - mid) / 1e6);
                lines.push_back(double(App()->now() - start) / 1e6);
                const int last = log.count() - 1;
                const QRect shown = list->visualRect(list->model()->index(last, 0));
                if (list->currentIndex().row() != last || !list->viewport()->rect().contains(shown)) {
                    Fail(Format("the newest line is not selected and in view at %d lines", last + 1));
                    return;
                }
            }
            cost[k].push_back(Summarise(lines).median);
        }
    }
    const Summary at0 = Summarise(cost[0]);
    rows.push_back({"event-log line at 0 lines", Range(at0, " ms", 3), "(reference)", 1.0, true, true});
    for (int k = 1; k < 3; ++k) {
        std::vector<double> ratios;
        for (std::size_t r = 0; r < cost[k].size(); ++r)
            ratios.push_back(cost[k][r] / cost[0][r]);
        const Summary ratio = Summarise(ratios);
        rows.push_back(
            {Format("event-log line at %d lines, against 0 lines", sizes[k]),
             Format("%s, ratio %.2f-%.2f", Range(Summarise(cost[k]), " ms", 3).c_str(), ratio.min, ratio.max),
             Format("<= %.1f x at 0 lines", kLogLineTarget), ratio.median, ratio.median <= kLogLineTarget});
    }
}

// ---- The busy indicator's timer -------------------------------------------

void BenchLoadGifTimer()
{
    auto bench = StartWindow(true, false);
    MainWindow& form = *bench->form;
    QElapsedTimer wait;
    wait.start();
    QPushButton* readAll = Control(form, Id::LogReadAll);
    while (!readAll->isEnabled() && !wait.hasExpired(5000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!readAll->isEnabled()) {
        Fail("the window with its own timers did not find the instrument");
        return;
    }
    bench->instrument->clearJournal();
    qint64 armed = 0, ticked = 0;
    std::size_t sentBeforeTick = 0;
    QObject::connect(form.findChild<QTimer*>(QStringLiteral("TimerLoadGIF")), &QTimer::timeout,
                     form.findChild<QTimer*>(QStringLiteral("TimerLoadGIF")), [&] {
                         if (ticked == 0) {
                             ticked = App()->now();
                             sentBeforeTick = bench->instrument->received().size();
                         }
                     });
    QMetaObject::invokeMethod(
        App(),
        [&] {
            readAll->click();
            armed = App()->now();  // after the start: the interval is no shorter than this
        },
        Qt::QueuedConnection);
    wait.restart();
    QTimer watchdog;  // wakes the loop, should the tick never come
    watchdog.start(100);
    while (ticked == 0 && !wait.hasExpired(kLoadGifIntervalMs * 2))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    RunUntilIdle(form);
    if (ticked == 0) {
        Fail("TimerLoadGIF never ticked");
        return;
    }
    // The window's tick ran first and may have queued the first report
    // already; before the tick nothing may have gone out.
    const double ms = double(ticked - armed) / 1e6;
    const double ratio = ms / kLoadGifIntervalMs;
    rows.push_back({"TimerLoadGIF first tick after arming", Format("%.1f ms", ms),
                    Format(">= %d ms (ratio >= 1)", kLoadGifIntervalMs), ratio, ratio >= 1.0});
    if (sentBeforeTick > 1)
        Fail("reports went to the instrument before TimerLoadGIF ticked");
}

// ---- The running program, idle ----------------------------------------------

struct ProcessTimes {
    double cpuSeconds = 0;
    long long voluntary = 0;
    long long involuntary = 0;
};

// Summed over the program's threads: CPU from schedstat (nanoseconds), the
// switches from each thread's status.
std::optional<ProcessTimes> ReadTimes(qint64 pid)
{
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (!tasks.exists())
        return std::nullopt;
    ProcessTimes t;
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (sched.open(QIODevice::ReadOnly))
            t.cpuSeconds += QString::fromLatin1(sched.readAll()).split(u' ').value(0).toDouble() / 1e9;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                t.voluntary += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            else if (line.startsWith("nonvoluntary_ctxt_switches:"))
                t.involuntary += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return t;
}

void BenchIdle(const QString& program, int seconds)
{
    if (program.isEmpty() || !QFile::exists(program)) {
        Fail("no program to measure idle: " + program.toStdString());
        return;
    }
    QTemporaryDir scratch;
    const QString events = scratch.filePath(QStringLiteral("events.log"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("--simulate"), QStringLiteral("--event-log"), events});
    if (!process.waitForStarted(5000)) {
        Fail("the program did not start: " + program.toStdString());
        return;
    }
    QElapsedTimer wait;
    wait.start();
    bool found = false;
    while (!found && !wait.hasExpired(15000) && process.state() == QProcess::Running) {
        QThread::msleep(100);
        QFile log(events);
        found = log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(QStringLiteral("Обнаружен"));
    }
    if (!found) {
        Fail("the running program did not report the simulated instrument");
        process.kill();
        process.waitForFinished();
        return;
    }
    QThread::sleep(2);  // start-up over
    const qint64 pid = process.processId();
    const auto before = ReadTimes(pid);
    const auto start = steady_clock::now();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const auto after = ReadTimes(pid);
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    if (!before || !after) {
        Fail("could not read the program's times from /proc");
        return;
    }
    const double cpu = 100.0 * (after->cpuSeconds - before->cpuSeconds) / elapsed;
    const double wakeups = double(after->voluntary - before->voluntary) / elapsed;
    const double preempted = double(after->involuntary - before->involuntary) / elapsed;
    rows.push_back({Format("idle program, instrument attached: CPU (%ds)", seconds), Format("%.3f %% of one core", cpu),
                    Format("<= %.1f %%", kIdleCpuTargetPercent), cpu / kIdleCpuTargetPercent,
                    cpu <= kIdleCpuTargetPercent});
    rows.push_back({"idle program: wake-ups (voluntary switches, all threads)",
                    Format("%.1f /s (+%.1f /s preempted)", wakeups, preempted),
                    Format("<= %.0f /s", kIdleWakeupsTarget), wakeups / kIdleWakeupsTarget,
                    wakeups <= kIdleWakeupsTarget});
}

void Usage()
{
    std::printf(
        "usage: limer-bench [--runs N] [--idle-seconds S] [--program PATH] [--skip-idle] [--skip-timer] [--skip-log]\n"
        "  --runs N          paired runs of every operation (default 7)\n"
        "  --idle-seconds S  how long the idle program is watched (default 10)\n"
        "  --program PATH    the limer-config to watch idle (default: the one built with this)\n");
}

}  // namespace

int main(int argc, char* argv[])
{
    int runs = 7;
    int idleSeconds = 10;
    bool skipIdle = false;
    bool skipTimer = false;
    bool skipLog = false;
    QString program = QStringLiteral(LIMER_PROGRAM_PATH);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--idle-seconds" && i + 1 < argc)
            idleSeconds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--program" && i + 1 < argc)
            program = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--skip-idle")
            skipIdle = true;
        else if (a == "--skip-timer")
            skipTimer = true;
        else if (a == "--skip-log")
            skipLog = true;
        else {
            Usage();
            return a == "--help" ? 0 : 2;
        }
    }

    BenchApplication app(argc, argv);
    app.startClock();
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
    QCoreApplication::setApplicationName(QStringLiteral("limer-bench"));

    std::printf("limer-bench: %d paired runs, platform %s, %d CPUs online\n", runs,
                qPrintable(QGuiApplication::platformName()), int(sysconf(_SC_NPROCESSORS_ONLN)));
    std::fflush(stdout);

    BenchSimLatency(runs);
    if (!benchFailed)
        BenchOperations(runs);
    if (!benchFailed)
        BenchWorkerRoundTrip(runs);
    if (!benchFailed && !skipLog)
        BenchEventLog(std::max(3, runs / 2));
    if (!benchFailed && !skipTimer)
        BenchLoadGifTimer();
    if (!benchFailed && !skipIdle)
        BenchIdle(program, idleSeconds);

    PrintTable();
    if (benchFailed)
        return 2;
    const bool missed = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return !r.informative && !r.pass; });
    std::printf("%s\n", missed ? "limer-bench: a target was missed" : "limer-bench: every target met");
    return missed ? 1 : 0;
}
