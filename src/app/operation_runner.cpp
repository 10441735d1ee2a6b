#include "app/operation_runner.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <exception>

#include "app/busy_spinner.h"
#include "app/device_controls.h"
#include "app/device_worker.h"
#include "app/event_log.h"
#include "app/field_widgets.h"
#include "app/timings.h"
#include "device/link.h"
#include "device/report_trace.h"

namespace {

std::size_t Slot(Deferred which) { return static_cast<std::size_t>(which); }

}  // namespace

OperationRunner::OperationRunner(QWidget* window, DeviceControls& controls, Options options)
    : QObject(window),
      window_(window),
      controls_(controls),
      worker_(std::make_unique<DeviceWorker>(std::move(options.transport))),
      errorReporter_(std::move(options.errorReporter))
{
    worker_->setErrorHandler([this](const QString& message) { reportError(message); });
    if (!options.reportTracePath.isEmpty()) {
        trace_ = std::make_shared<limer::ReportTraceWriter>(QFile::encodeName(options.reportTracePath).toStdString());
        if (!trace_->isOpen())
            qWarning("cannot open the report trace file %s", qUtf8Printable(options.reportTracePath));
        worker_->setTraceSink(
            [trace = trace_](limer::TraceDirection d, const limer::Report& r) { trace->record(d, r); });
    }

    // The window places the list after its pages, and so it comes after them
    // for the Tab key.
    eventLogView_ = MakeEventLogView(nullptr);
    eventLogView_->setObjectName(QStringLiteral("ListBox1"));
    eventLogView_->setAccessibleName(QStringLiteral("Журнал событий"));
    eventLog_ = new EventLog(eventLogView_, options.eventLogPath);

    busyPanel_ = new QFrame(window);
    busyPanel_->setObjectName(QStringLiteral("PanelLoadGIF"));
    busyPanel_->setFrameShape(QFrame::NoFrame);
    busyPanel_->setAutoFillBackground(true);
    busyPanel_->hide();
    busySpinner_ = new BusySpinner(busyPanel_);
    busySpinner_->setObjectName(QStringLiteral("ImageLoadGIF"));

    busyTimer_ = new QTimer(this);
    busyTimer_->setObjectName(QStringLiteral("TimerLoadGIF"));
    busyTimer_->setInterval(timings::kBusyTick);
    // A coarse timer may tick up to 5 % early or late: nothing may reach the
    // instrument before the full 5 s, and the erase's three ticks must end
    // its busy state 15 s after the click.
    busyTimer_->setTimerType(Qt::PreciseTimer);
    connect(busyTimer_, &QTimer::timeout, this, [this] { guard([this] { busyTick(); }); });
}

OperationRunner::~OperationRunner() { worker_.reset(); }

// ---- Operations ---------------------------------------------------------

void OperationRunner::run(Operation op, AfterOperation after)
{
    worker_->execute([this, op = std::move(op), after = std::move(after)](
                         limer::DeviceLink& link, limer::Discovery&) -> DeviceWorker::UiContinuation {
        limer::pages::OpResult result;
        link.beginOperation();
        try {
            result = op(link);
        } catch (const std::exception& e) {
            result = {};
            result.errorBox = e.what();
        } catch (...) {
            result = {};
            result.errorBox = std::string();
        }
        return [this, result = std::move(result), after] {
            apply(result);
            if (after)
                guard([&] { after(result); });
        };
    });
}

void OperationRunner::apply(const limer::pages::OpResult& result)
{
    const char32_t separator = DecimalSeparator();
    for (const limer::pages::SettingUpdate& update : result.updates)
        controls_.show(update, separator);
    for (const limer::pages::LogLine& line : result.log) {
        const QString text = QString::fromStdString(line.text);
        if (line.stamped)
            log(text);
        else
            logDirect(text);
    }
    if (result.errorBox)
        reportError(QString::fromStdString(*result.errorBox));
    // After the line and the box, the operator is put where the fix is typed.
    if (result.refusedSetting) {
        QWidget* field = controls_[ControlOf(*result.refusedSetting)];
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

void OperationRunner::guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QString());
    }
}

void OperationRunner::reportError(const QString& message)
{
    if (errorReporter_) {
        errorReporter_(message);
        return;
    }
    QMessageBox::critical(window_, window_->windowTitle().trimmed(), message);
}

void OperationRunner::log(const QString& message) { eventLog_->log(message); }

void OperationRunner::logDirect(const QString& line) { eventLog_->addDirect(line); }

bool OperationRunner::idle() const { return worker_->pendingJobs() == 0; }

// ---- Busy indicator and deferred operations -------------------------------

void OperationRunner::setDeferred(Deferred which, DeferredOperation operation)
{
    deferred_[Slot(which)] = std::move(operation);
}

void OperationRunner::startDeferred(Deferred which)
{
    // Disabling the controls moves the focus away (to the event log); it
    // comes back when they are enabled again.
    focusBeforeBusy_ = QApplication::focusWidget();
    emit busyStarted();
    coverWindow();
    busyPanel_->raise();
    busyPanel_->show();
    busyTimer_->start();
    busyState_.arm(which);
}

void OperationRunner::coverWindow()
{
    busyPanel_->setGeometry(window_->rect());
    busySpinner_->move(SpinnerPosition(window_->frameGeometry().size(), busySpinner_->size()));
}

void OperationRunner::busyTick()
{
    const BusyState::Tick tick = busyState_.tick();
    switch (tick.kind) {
    case BusyState::Tick::Kind::Nothing:
        return;
    case BusyState::Tick::Kind::RunOperation:
        // No tick enters a running operation: the timer waits for it.
        busyTimer_->stop();
        deferred_[Slot(*busyState_.armed())]([this, token = tick.token](bool finished) {
            if (!busyState_.takeCompletion(token))
                return;
            if (finished)
                endBusy();
            else
                busyTimer_->start();
        });
        return;
    case BusyState::Tick::Kind::RunErase:
        // The erase goes to the device worker and the ticks keep their
        // schedule: the busy state ends at the third tick, 15 s after the
        // click, however long the exchange takes.
        deferred_[Slot(Deferred::Erase)]([](bool) {});
        return;
    case BusyState::Tick::Kind::Complete:
        endBusy();
        return;
    }
}

void OperationRunner::endBusy()
{
    emit busyEnded();
    busyPanel_->hide();
    busyTimer_->stop();
    busyState_.complete();
    if (focusBeforeBusy_ && focusBeforeBusy_->isEnabled() && focusBeforeBusy_->isVisible()
        && focusBeforeBusy_->window() == window_)
        focusBeforeBusy_->setFocus(Qt::OtherFocusReason);
    focusBeforeBusy_ = nullptr;
}
