// limer-bench: what an operator at the window and a station feel, measured
// side by side in one run against simulated instruments that answer after
// 1 ms each way, as over USB. Every figure is taken over several runs and
// shown as its spread (min, median, max); its median is held against the
// target. Exit status 1: a target missed; 2: something could not be measured.
// scripts/bench.sh builds and runs it; the test suite times nothing.
#include <QApplication>
#include <QDeadlineTimer>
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
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>

#include "app/device_worker.h"
#include "app/event_log.h"
#include "app/field_presentation.h"
#include "app/main_window.h"
#include "app/operation_runner.h"
#include "device/link.h"
#include "device/params.h"
#include "device/sim_instrument.h"
#include "window_seam.h"

#ifndef LIMER_PROGRAM_PATH
#define LIMER_PROGRAM_PATH ""
#endif
#ifndef LIMERCTL_PATH
#define LIMERCTL_PATH ""
#endif

namespace {

using namespace std::chrono;
using limer::SimInstrument;
using limer::SimTransport;

// A full-speed HID endpoint is polled once a millisecond, each way.
constexpr microseconds kUsbLatency{1000};
constexpr int kStationInstruments = 20;
const QString kFoundLine = QStringLiteral("Обнаружен подключенный прибор");

// ---- Figures -------------------------------------------------------------

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread SpreadOf(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back()};
}

std::string Format(const char* format, auto... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

std::string Text(const Spread& s, int decimals)
{
    return Format("%.*f – %.*f – %.*f", decimals, s.min, decimals, s.median, decimals, s.max);
}

struct Figure {
    std::string name, spread, target;
    bool pass;
};
std::vector<Figure> figures;
bool couldNotMeasure = false;

void Problem(const std::string& what)
{
    std::fprintf(stderr, "limer-bench: %s\n", what.c_str());
    couldNotMeasure = true;
}

// The median at most (or, with atLeast, at least) the limit.
void Add(const std::string& name, const std::vector<double>& samples, double limit, const char* unit, int decimals,
         bool atLeast = false)
{
    if (samples.empty())
        return Problem("no samples for " + name);
    const Spread s = SpreadOf(samples);
    figures.push_back({name, Text(s, decimals) + " " + unit, Format("%s %g %s", atLeast ? "≥" : "≤", limit, unit),
                       atLeast ? s.median >= limit : s.median <= limit});
}

// A page operation's two figures, one row of their own table.
struct OperationRow {
    std::string name;
    int exchanges;
    Spread beyond, stall;
    bool pass() const { return beyond.median <= 0.5 && stall.median <= 16; }
};
std::vector<OperationRow> operationRows;

void PrintTables(int runs)
{
    std::printf("\n%d runs; each figure min – median – max, its median against the target\n\n", runs);
    if (!operationRows.empty())
        std::printf(
            "| page operation (exchanges) | time beyond its exchanges (≤ 0.5 ms) | longest stall (≤ 16 ms) | |\n"
            "|---|---|---|---|\n");
    for (const OperationRow& r : operationRows)
        std::printf("| %s (%d) | %s ms | %s ms | %s |\n", r.name.c_str(), r.exchanges, Text(r.beyond, 3).c_str(),
                    Text(r.stall, 2).c_str(), r.pass() ? "PASS" : "MISS");
    std::printf("\n| figure | min – median – max | target | |\n|---|---|---|---|\n");
    for (const Figure& f : figures)
        std::printf("| %s | %s | %s | %s |\n", f.name.c_str(), f.spread.c_str(), f.target.c_str(),
                    f.pass ? "PASS" : "MISS");
}

// ---- The window's thread -------------------------------------------------

// Times every event the window's thread takes from its loop (nested ones
// belong to their caller): the longest is the longest the window could not
// react. Notes when the device worker's last result was applied.
class BenchApplication : public QApplication {
public:
    BenchApplication(int& argc, char** argv) : QApplication(argc, argv) { clock_.start(); }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_ > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++depth_;
        const qint64 start = clock_.nsecsElapsed();
        const bool result = QApplication::notify(receiver, event);
        const qint64 end = clock_.nsecsElapsed();
        --depth_;
        longest_ = std::max(longest_, end - start);
        if (event->type() == DeviceWorker::resultsEventType())
            lastResult_ = end;
        return result;
    }

    qint64 now() const { return clock_.nsecsElapsed(); }
    void reset() { longest_ = lastResult_ = 0; }
    qint64 longest() const { return longest_; }
    qint64 lastResult() const { return lastResult_; }

private:
    QElapsedTimer clock_;
    int depth_ = 0;
    qint64 longest_ = 0, lastResult_ = 0;
};

BenchApplication* App() { return static_cast<BenchApplication*>(QCoreApplication::instance()); }

// Runs the loop until done, sleeping between events as the program does, so
// that no polling of ours warms what is measured.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;  // should no event come
    wake.start(100);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets what was posted (paints among them) run.
void Settle(int ms = 20)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Nanoseconds a thread of this process (0: the calling one) was runnable but
// waited for a core: time other work on the machine took, not the program.
qint64 WaitedForCore(qint64 tid = 0)
{
    QFile file(tid ? QStringLiteral("/proc/self/task/%1/schedstat").arg(tid)
                   : QStringLiteral("/proc/thread-self/schedstat"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).split(u' ').value(1).toLongLong() : 0;
}

qint64 ThreadNamed(const char* name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return tid.toLongLong();
    }
    return 0;
}

// ---- Bare exchanges --------------------------------------------------------

// Exchanges with nothing before them but the device link, on a thread of
// their own as the device worker's are: what the instrument alone costs.
class BareLink {
public:
    BareLink()
    {
        SimInstrument::Options options;
        options.latency = kUsbLatency;
        transport_.add(std::make_shared<SimInstrument>(options), "bare:0");
        link_.setHandle(transport_.open("bare:0", nullptr));
    }

    // The median of three runs of the exchanges, so that one run the machine
    // slowed does not count; waitedMs: the least any of them waited for a core.
    double milliseconds(int exchanges, double* waitedMs = nullptr)
    {
        std::vector<double> times, waits;
        for (int run = 0; run < 3; ++run)
            times.push_back(once(exchanges, &waits.emplace_back()));
        if (waitedMs)
            *waitedMs = *std::min_element(waits.begin(), waits.end());
        return SpreadOf(times).median;
    }

private:
    double once(int exchanges, double* waitedMs)
    {
        double ms = 0;
        bool ok = true;
        std::thread([&] {
            ok = link_.readParam(limer::paramLogInterval).has_value();  // untimed: the thread's start
            const qint64 waited = WaitedForCore();
            const auto start = steady_clock::now();
            for (int i = 0; i < exchanges; ++i)
                ok = link_.readParam(limer::paramLogInterval).has_value() && ok;
            ms = duration<double, std::milli>(steady_clock::now() - start).count();
            *waitedMs = double(WaitedForCore() - waited) / 1e6;
        }).join();
        if (!ok)
            Problem("a bare exchange failed");
        return ms;
    }

    SimTransport transport_;
    limer::DeviceLink link_;
};

// ---- The window in this process ---------------------------------------------

struct Window {
    std::shared_ptr<SimInstrument> instrument;
    std::unique_ptr<MainWindow> window;
    QStringList errors;
    QTimer* timer(const char* name) const { return seam::Timer(*window, name); }
};

std::unique_ptr<Window> OpenWindow(bool heldTimers)
{
    auto w = std::make_unique<Window>();
    SimInstrument::Options instrument;
    instrument.latency = kUsbLatency;
    w->instrument = std::make_shared<SimInstrument>(instrument);
    auto transport = std::make_unique<SimTransport>();
    transport->add(w->instrument);
    WindowOptions options;
    options.transport = std::move(transport);
    options.settings = LoadedSettings{};  // never the user's
    options.errorReporter = [errors = &w->errors](const QString& message) { *errors << message; };
    w->window = std::make_unique<MainWindow>(std::move(options));
    if (heldTimers)
        new seam::HeldTimers(*w->window);
    w->window->show();
    Settle(50);
    return w;
}

struct Timed {
    double ms = 0;  // from the action to the device worker's last result applied
    double stallMs = 0;  // the longest event on the window's thread, painting included
    int exchanges = 0;
    double waitedMs = 0;  // the window's and the device thread's waits for a core
};

// Runs action from the window's loop, as a click comes, until every device
// job it started has been applied and painted.
std::optional<Timed> TimeOnWindow(Window& w, const std::function<void()>& action)
{
    BenchApplication* app = App();
    w.instrument->clearJournal();
    const qint64 device = ThreadNamed("device");
    const qint64 waited = WaitedForCore() + WaitedForCore(device);
    qint64 start = 0;
    app->reset();
    QMetaObject::invokeMethod(
        app,
        [&] {
            start = app->now();
            action();
        },
        Qt::QueuedConnection);
    if (!RunUntil([&] { return start != 0 && w.window->operations().idle(); })) {
        Problem("the window did not finish an operation");
        return std::nullopt;
    }
    const qint64 end = app->lastResult();
    const qint64 waitedAfter = WaitedForCore() + WaitedForCore(device);
    Settle();
    Timed t{double(end - start) / 1e6, double(app->longest()) / 1e6, static_cast<int>(w.instrument->received().size()),
            double(waitedAfter - waited) / 1e6};
    if (end < start)
        t.ms = 0;  // no device job: not an operation
    return t;
}

struct PageOperation {
    QString name;  // the button's objectName
    QPushButton* button;
    QWidget* page;
    bool deferred;  // runs at the busy timer's tick
    bool read;  // fills the page's fields
};

std::vector<PageOperation> PageOperations(MainWindow& window)
{
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    std::vector<PageOperation> ops;
    for (const Control* control : AllControls()) {
        const auto* id = std::get_if<ButtonId>(&control->key);
        // The defaults buttons fill their page and send nothing.
        if (!id || *id == ButtonId::LogDefault || *id == ButtonId::WiFiDefault || *id == ButtonId::TempDefault
            || *id == ButtonId::HumiDefault)
            continue;
        const QString name = QString::fromLatin1(control->objectName);
        auto* button = window.findChild<QPushButton*>(name);
        QWidget* page = button;
        while (page && page->parentWidget() && tabs->indexOf(page) < 0)
            page = page->parentWidget();
        const bool deferred =
            *id == ButtonId::LogReadAll || *id == ButtonId::WiFiReadAll || *id == ButtonId::LogMemErase;
        ops.push_back(
            {name, button, page, deferred, name.contains(QStringLiteral("Read")) || *id == ButtonId::NumRecord});
    }
    return ops;
}

// Every run reads the same instrument, and a field shows a value it already
// holds at no cost; so the page's text fields are emptied before a read, as
// if it brought news, and those it left empty get their text back.
class EmptiedFields {
public:
    explicit EmptiedFields(QWidget* page)
    {
        for (const Control* c : AllControls())
            if (c->widget == Widget::LineEdit || c->widget == Widget::AddressEdit)
                if (auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(c->objectName))) {
                    saved_.push_back({edit, edit->text(), {}});
                    edit->clear();
                    saved_.back().emptied = edit->text();
                }
    }
    ~EmptiedFields()
    {
        for (const auto& [edit, text, emptied] : saved_)
            if (edit->text() == emptied)
                edit->setText(text);
    }

private:
    struct Saved {
        QLineEdit* edit;
        QString text, emptied;
    };
    std::vector<Saved> saved_;
};

void BenchPageOperations(int runs, QSize* windowSize)
{
    auto w = OpenWindow(true);
    MainWindow& window = *w->window;
    *windowSize = window.size();
    seam::Tick(w->timer(seam::kDiscoveryTimer));
    if (!RunUntil([&] { return window.operations().idle(); }) || window.deviceSeries() == 0)
        return Problem("the window did not find the simulated instrument");
    window.toggleServicePages();  // as the hot key shows them
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    BareLink bare;
    const std::vector<PageOperation> ops = PageOperations(window);
    std::vector<std::vector<double>> beyond(ops.size()), stall(ops.size());
    std::vector<int> exchanges(ops.size(), 0);
    std::vector<double> discoveryStall;

    // One pair: the operation on the window and as many bare exchanges, back
    // to back. A pair during which a thread of ours waited for a core (the
    // machine's other work) is taken again, up to five times; the least
    // disturbed is kept. Nothing is subtracted.
    struct Pair {
        double beyondMs, stallMs, disturbedMs;
    };
    auto pair = [&](std::size_t i, bool bareFirst) -> std::optional<Pair> {
        const PageOperation& op = ops[i];
        tabs->setCurrentWidget(op.page);
        if (op.name == QStringLiteral("ButtonDeviceNumberWrite"))
            window.findChild<QLineEdit*>(QStringLiteral("EditDeviceNumber"))->setText(QStringLiteral("1234"));
        std::optional<EmptiedFields> emptied;
        if (op.read)
            emptied.emplace(op.page);
        if (op.deferred)
            op.button->click();  // untimed: nothing is sent before the busy timer's tick
        Settle();
        double bareMs = 0, bareWaited = 0;
        if (bareFirst)
            bareMs = bare.milliseconds(exchanges[i], &bareWaited);
        const auto t = TimeOnWindow(*w, [&] {
            if (op.deferred)
                seam::Tick(w->timer(seam::kBusyTimer));
            else
                op.button->click();
        });
        while (t && window.operations().busy()) {  // the erase ends at a later tick
            seam::Tick(w->timer(seam::kBusyTimer));
            RunUntil([&] { return window.operations().idle(); });
        }
        emptied.reset();
        if (!t)
            return std::nullopt;
        if (!w->errors.isEmpty()) {
            Problem(op.name.toStdString() + " showed an error: " + w->errors.join(u"; ").toStdString());
            return std::nullopt;
        }
        if (t->exchanges == 0 || (exchanges[i] > 0 && t->exchanges != exchanges[i])) {
            Problem(op.name.toStdString() + ": no exchange, or another number of them than before");
            return std::nullopt;
        }
        exchanges[i] = t->exchanges;
        if (!bareFirst)
            bareMs = bare.milliseconds(t->exchanges, &bareWaited);
        return Pair{t->ms - bareMs, t->stallMs, std::max(t->waitedMs, bareWaited)};
    };
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < ops.size(); ++i) {
            std::optional<Pair> kept;
            for (int attempt = 0; attempt < 5 && (!kept || kept->disturbedMs > 0.05); ++attempt) {
                // Bare exchanges first in every other pair, so that neither
                // side always finds the caches as the other left them.
                const auto p = pair(i, exchanges[i] > 0 && (run + static_cast<int>(i) + attempt) % 2 == 1);
                if (!p)
                    return;
                if (!kept || p->disturbedMs < kept->disturbedMs)
                    kept = p;
            }
            beyond[i].push_back(kept->beyondMs);
            stall[i].push_back(kept->stallMs);
        }
        // Discovery ticks with nothing new, with the instrument gone (every
        // device control off) and with it back (on again, the Wi-Fi page shown).
        double longest = 0;
        const std::function<void()> changes[] = {[] {}, [&] { w->instrument->unplug(); },
                                                 [&] { w->instrument->plug(); }};
        for (const auto& change : changes) {
            change();
            const auto tick = TimeOnWindow(*w, [&] { seam::Tick(w->timer(seam::kDiscoveryTimer)); });
            if (!tick)
                return;
            longest = std::max(longest, tick->stallMs);
        }
        if (window.deviceSeries() == 0 || !ops.front().button->isEnabled())
            return Problem("the window did not find the instrument plugged back");
        discoveryStall.push_back(longest);
    }
    if (runs == 0)
        return;
    for (std::size_t i = 0; i < ops.size(); ++i)
        operationRows.push_back({ops[i].name.toStdString(), exchanges[i], SpreadOf(beyond[i]), SpreadOf(stall[i])});
    Add("discovery ticks (Timer1; nothing new, instrument gone, back): longest stall", discoveryStall, 16, "ms", 2);
}

// One stamped line (added, selected, painted) at 100,000 lines against at 0.
void BenchEventLog(int rounds)
{
    constexpr int kLines = 200;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        auto w = OpenWindow(true);
        OperationRunner& runner = w->window->operations();
        auto* view = w->window->findChild<QTableView*>(QStringLiteral("ListBox1"));
        double median[2] = {};
        for (int k = 0; k < 2; ++k) {
            while (k == 1 && runner.eventLog().count() < 100000)
                runner.logDirect(QStringLiteral("12:00:00 -> Чтение калибровочных коэффициентов успешно выполнено"));
            Settle(50);
            std::vector<double> lines;
            for (int n = 0; n < kLines; ++n) {
                const qint64 start = App()->now();
                runner.log(QStringLiteral("Запись калибровочных коэффициентов успешно выполнена"));
                QCoreApplication::processEvents();  // painted
                lines.push_back(double(App()->now() - start) / 1e6);
                const int last = runner.eventLog().count() - 1;
                if (view->currentIndex().row() != last
                    || !view->viewport()->rect().contains(view->visualRect(view->model()->index(last, 0))))
                    return Problem(Format("the newest line is not selected and in view at %d lines", last + 1));
            }
            median[k] = SpreadOf(lines).median;
        }
        ratios.push_back(median[1] / median[0]);
    }
    Add("event-log line at 100,000 lines / at 0 lines", ratios, 1.2, "×", 2);
}

// The busy timer's first tick after a deferred read is asked for, with the
// window's own timers running.
void BenchBusyTimer(int runs)
{
    auto w = OpenWindow(false);
    MainWindow& window = *w->window;
    auto* readAll = window.findChild<QPushButton*>(QString::fromLatin1(ControlOf(ButtonId::LogReadAll).objectName));
    if (!RunUntil([&] { return readAll->isEnabled(); }, 5000))
        return Problem("the window with its own timers did not find the instrument");
    qint64 ticked = 0;
    QObject::connect(w->timer(seam::kBusyTimer), &QTimer::timeout, App(), [&] {
        if (ticked == 0)
            ticked = App()->now();
    });
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        ticked = 0;
        readAll->click();
        const qint64 asked = App()->now();
        if (!RunUntil([&] { return ticked != 0 && !window.operations().busy(); }, 20000))
            return Problem("the busy timer never ticked, or the read never ended");
        seconds.push_back(double(ticked - asked) / 1e9);
    }
    Add("busy timer's first tick after a deferred read is asked", seconds, 5, "s", 3, true);
}

// ---- Programs of their own ----------------------------------------------------

// Sees, on a connection of its own to the X server, a top-level window of a
// given process mapped: the moment it is shown.
class MapWatch {
public:
    MapWatch() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        auto* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        pidAtom_ = reply ? reply->atom : 0;
        free(reply);
        xcb_flush(connection_);
    }
    ~MapWatch() { xcb_disconnect(connection_); }
    bool ok() const { return pidAtom_ != 0; }

    // Waits up to ms for X events; true once a window of pid has been mapped.
    bool mappedBy(qint64 pid, int ms)
    {
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&fd, 1, ms);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const auto type = event->response_type & 0x7f;
            // A window manager maps its frame on the root; the window itself
            // is then mapped in the frame, which only the window reports.
            if (type == XCB_CREATE_NOTIFY) {
                const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(connection_, reinterpret_cast<xcb_create_notify_event_t*>(event)->window,
                                             XCB_CW_EVENT_MASK, &mask);
                xcb_flush(connection_);
            } else if (type == XCB_MAP_NOTIFY) {
                mapped_.push_back(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            }
            free(event);
        }
        for (const xcb_window_t window : mapped_)
            if (PidOf(window) == pid)
                return true;
        mapped_.clear();
        return false;
    }

private:
    qint64 PidOf(xcb_window_t window)
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const qint64 pid = reply && xcb_get_property_value_length(reply) == 4
                               ? *static_cast<std::uint32_t*>(xcb_get_property_value(reply))
                               : -1;
        free(reply);
        return pid;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
    std::vector<xcb_window_t> mapped_;
};

bool EventLogHas(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(kFoundLine);
}

void Stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Seconds from starting program until its window is shown, and until, with
// eventLog, the instrument found is also in its event log; zeros when not.
std::pair<double, double> StartUp(MapWatch& watch, const QString& program, const QStringList& arguments,
                                  const QString& eventLog = {})
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double shown = 0, found = 0;
    while ((shown == 0 || found == 0) && !clock.hasExpired(20000) && process.state() != QProcess::NotRunning) {
        if (shown == 0 && watch.mappedBy(process.processId(), 1))
            shown = double(clock.nsecsElapsed()) / 1e9;
        if (found == 0 && (eventLog.isEmpty() || EventLogHas(eventLog)))
            found = double(clock.nsecsElapsed()) / 1e9;
    }
    Stop(process);
    if (shown == 0 || found == 0) {
        Problem((program + QStringLiteral(" did not show its window")).toStdString());
        return {};
    }
    return {shown, std::max(shown, found)};
}

void BenchStartUp(const QString& program, int runs, QSize size)
{
    MapWatch watch;
    if (!watch.ok())
        return Problem("no X server to watch windows being shown");
    QTemporaryDir scratch;
    const QString bare = QCoreApplication::applicationFilePath();
    const QStringList bareArguments = {QStringLiteral("--bare-window"), QString::number(size.width()),
                                       QString::number(size.height())};
    std::vector<double> ratios, ourShown, ourSeconds, plainSeconds;
    for (int run = 0; run < runs; ++run) {
        const QString log = scratch.filePath(QStringLiteral("events-%1.log").arg(run));
        const QStringList arguments = {QStringLiteral("--simulate"), QStringLiteral("--event-log"), log};
        // In turns first, side by side.
        std::pair<double, double> ours, plain;
        if (run % 2)
            plain = StartUp(watch, bare, bareArguments);
        ours = StartUp(watch, program, arguments, log);
        if (run % 2 == 0)
            plain = StartUp(watch, bare, bareArguments);
        if (ours.first == 0 || plain.first == 0)
            return;
        ratios.push_back(ours.second / plain.first);
        ourShown.push_back(ours.first);
        ourSeconds.push_back(ours.second);
        plainSeconds.push_back(plain.first);
    }
    Add(Format("start-up to the window shown with the instrument found (medians: shown %.3f s, found %.3f s) / a bare "
               "Qt window of its size shown (%.3f s)",
               SpreadOf(ourShown).median, SpreadOf(ourSeconds).median, SpreadOf(plainSeconds).median),
        ratios, 1.2, "×", 2);
}

// Per thread of pid: CPU seconds and voluntary switches (wake-ups).
std::map<QString, std::pair<double, long long>> ThreadTimes(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    std::map<QString, std::pair<double, long long>> times;
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        auto& [cpu, wakeups] = times[tid];
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (sched.open(QIODevice::ReadOnly))
            cpu = QString::fromLatin1(sched.readAll()).split(u' ').value(0).toDouble() / 1e9;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    wakeups = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return times;
}

void BenchIdle(const QString& program, int runs, int seconds)
{
    QTemporaryDir scratch;
    const QString log = scratch.filePath(QStringLiteral("events.log"));
    QProcess process;
    process.start(program, {QStringLiteral("--simulate"), QStringLiteral("--event-log"), log});
    const QDeadlineTimer deadline(20000);
    while (!EventLogHas(log) && !deadline.hasExpired() && process.state() != QProcess::NotRunning)
        QThread::msleep(50);
    if (!EventLogHas(log)) {
        Stop(process);
        return Problem("the running program did not find the simulated instrument");
    }
    QThread::sleep(2);  // start-up over
    std::vector<double> cpu, wakeups;
    for (int run = 0; run < runs; ++run) {
        auto before = ThreadTimes(process.processId());
        QElapsedTimer clock;
        clock.start();
        QThread::sleep(static_cast<unsigned long>(seconds));
        double cpuSeconds = 0, switches = 0;  // a thread that ended meanwhile is not counted
        for (const auto& [tid, now] : ThreadTimes(process.processId())) {
            cpuSeconds += now.first - before[tid].first;
            switches += double(now.second - before[tid].second);
        }
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        cpu.push_back(100 * cpuSeconds / elapsed);
        wakeups.push_back(switches / elapsed);
    }
    Stop(process);
    Add(Format("idle, instrument attached: CPU (%d s each)", seconds), cpu, 0.3, "% of a core", 3);
    Add("idle, instrument attached: wake-ups", wakeups, 10, "/s", 1);
}

// limerctl's station: its time per instrument beyond that instrument's
// exchanges. A run of one instrument and a run of many are taken in turns;
// their difference leaves out the program's start and end.
void BenchStation(const QString& limerctl, int runs)
{
    QTemporaryDir scratch;
    const QString profile = scratch.filePath(QStringLiteral("profile.toml"));
    const QString latency = QStringLiteral(":latency=%1").arg(duration_cast<milliseconds>(kUsbLatency).count());
    auto station = [&](int count, const QString& trace) -> std::optional<double> {
        QStringList serials;
        for (int i = 0; i < count; ++i)
            serials << QStringLiteral("180001%1").arg(i, 2, 10, QLatin1Char('0')) + latency;
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());

        QElapsedTimer clock;
        clock.start();
        process.start(limerctl, {QStringLiteral("apply"), profile, QStringLiteral("--each"), QStringLiteral("--count"),
                                 QString::number(count), QStringLiteral("--simulate=") + serials.join(u','),
                                 QStringLiteral("--report-trace"), trace});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            Problem((limerctl + QStringLiteral(" apply --each with simulated instruments of latency=1 failed: ")
                     + QString::fromUtf8(process.readAllStandardError()).trimmed().section(u'\n', -1))
                        .toStdString());
            return std::nullopt;
        }
        return double(clock.nsecsElapsed()) / 1e6;
    };
    QProcess read;
    read.start(limerctl, {QStringLiteral("read"), QStringLiteral("--with-password"), QStringLiteral("-o"), profile,
                          QStringLiteral("--simulate")});
    if (!read.waitForFinished(30000) || read.exitCode() != 0)
        return Problem("limerctl read --simulate failed");
    BareLink bare;
    std::vector<double> beyond;
    for (int run = 0; run < runs; ++run) {
        const QString trace = scratch.filePath(QStringLiteral("trace-%1").arg(run));
        const auto one = station(1, scratch.filePath(QStringLiteral("one")));
        const auto many = one ? station(kStationInstruments, trace) : std::nullopt;
        if (!many)
            return;
        QFile file(trace);
        if (!file.open(QIODevice::ReadOnly))
            return Problem("limerctl wrote no report trace");
        const QByteArray lines = file.readAll();
        const int sent = static_cast<int>(lines.count("\n> ") + (lines.startsWith("> ") ? 1 : 0));
        const int exchanges = sent / kStationInstruments;
        beyond.push_back((*many - *one) / (kStationInstruments - 1) - bare.milliseconds(exchanges));
    }
    Add("station (limerctl apply --each): time per instrument beyond its exchanges", beyond, 5, "ms", 2);
}

int BareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(std::atoi(argv[2]), std::atoi(argv[3]));
    window.show();
    return app.exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::string(argv[1]) == "--bare-window")
        return BareWindow(argc, argv);
    int runs = 7;
    int idleSeconds = 5;
    QString program = QStringLiteral(LIMER_PROGRAM_PATH);
    QString limerctl = QStringLiteral(LIMERCTL_PATH);
    QString only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(3, std::atoi(argv[++i]));
        else if (a == "--idle-seconds" && i + 1 < argc)
            idleSeconds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--program" && i + 1 < argc)
            program = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--limerctl" && i + 1 < argc)
            limerctl = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--only" && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else {
            std::printf(
                "usage: limer-bench [--runs N] [--idle-seconds S] [--program PATH] [--limerctl PATH] [--only PART]\n"
                "  --runs N          runs of every figure, at least 3 (default 7; the busy timer's: 3)\n"
                "  --idle-seconds S  each of the runs the idle program is watched (default 5)\n"
                "  --program PATH    the limer-config started (default: the one built with this)\n"
                "  --limerctl PATH   the limerctl of the station (default: the one built with this)\n"
                "  --only PART       one part: operations, log, timer, start-up, idle or station\n");
            return a == "--help" ? 0 : 2;
        }
    }
    BenchApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("limer-bench"));
    std::printf("limer-bench: %d runs, platform %s, %d CPUs\n", runs, qPrintable(QGuiApplication::platformName()),
                QThread::idealThreadCount());
    std::fflush(stdout);

    auto part = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    QSize windowSize;
    if (part("operations") || part("start-up"))
        BenchPageOperations(part("operations") ? runs : 0, &windowSize);
    if (part("log"))
        BenchEventLog(runs);
    if (part("timer"))
        BenchBusyTimer(3);
    if (part("start-up"))
        BenchStartUp(program, runs, windowSize);
    if (part("idle"))
        BenchIdle(program, runs, idleSeconds);
    if (part("station"))
        BenchStation(limerctl, runs);

    PrintTables(runs);
    if (couldNotMeasure)
        return 2;
    const bool met = std::all_of(figures.begin(), figures.end(), [](const Figure& f) { return f.pass; })
                     && std::all_of(operationRows.begin(), operationRows.end(), [](auto& r) { return r.pass(); });
    return met ? 0 : 1;
}
