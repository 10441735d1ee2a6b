// The operation runner: runs the pages' operations on the device worker and
// applies what they hand back (field values, event-log lines, an error box);
// runs the deferred operations behind the busy indicator from its timer's
// ticks; owns the event log.
//
// The busy indicator covers the whole window; busyStarted and busyEnded tell
// the window to switch the device controls.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/busy_state.h"
#include "pages/op_result.h"

namespace limer {
class DeviceLink;
class HidTransport;
class ReportTraceWriter;
}  // namespace limer

class BusySpinner;
class DeviceControls;
class DeviceWorker;
class EventLog;
class QFrame;
class QTableView;
class QTimer;
class QWidget;

class OperationRunner : public QObject {
    Q_OBJECT
public:
    using Operation = std::function<limer::pages::OpResult(limer::DeviceLink&)>;
    using AfterOperation = std::function<void(const limer::pages::OpResult&)>;
    // A deferred operation's end: finished, or to be run again at the next tick.
    using DeferredDone = std::function<void(bool finished)>;
    using DeferredOperation = std::function<void(DeferredDone done)>;

    struct Options {
        std::unique_ptr<limer::HidTransport> transport;
        QString eventLogPath;  // every line also appended here
        QString reportTracePath;  // every report as a hex line
        std::function<void(const QString&)> errorReporter;  // empty: a modal error box
    };

    // Builds the busy panel in window and the event log list for the window
    // to place in its layout; field values show in controls.
    OperationRunner(QWidget* window, DeviceControls& controls, Options options);
    ~OperationRunner() override;  // device I/O ends first

    // Runs op on the device worker (after every operation queued before it),
    // then, on this thread, applies its result and calls after. If op throws,
    // the result holds only errorBox with the exception's message, and after
    // is still called with it.
    void run(Operation op, AfterOperation after = {});
    // The settings' values in their controls (numbers with the decimal
    // separator of the moment), then the log lines in order, then the error
    // box.
    void apply(const limer::pages::OpResult& result);
    // Runs a handler of the window so that no exception leaves it: one goes
    // to the error box.
    void guard(const std::function<void()>& handler);
    void reportError(const QString& message);

    // Time of day + " -> " + message; appended and selected.
    void log(const QString& message);
    // Appended as it is, not selected.
    void logDirect(const QString& line);
    EventLog& eventLog() { return *eventLog_; }
    QTableView* eventLogView() const { return eventLogView_; }

    // What a deferred operation does when its tick comes (the pages set
    // theirs; the erase's done is not waited for).
    void setDeferred(Deferred which, DeferredOperation operation);
    // Covers the window with the busy indicator; the operation runs at the
    // first tick of the busy timer, 5 s later.
    void startDeferred(Deferred which);
    bool busy() const { return busyState_.busy(); }
    // No further tick of the busy indicator runs anything (the window is
    // closing).
    void stopDeferred() { busyTimer_->stop(); }
    // The deferred operation started last, also after it ended.
    std::optional<Deferred> lastDeferred() const { return busyState_.armed(); }

    // No device job is queued or running, and every result has been applied.
    bool idle() const;
    DeviceWorker& worker() { return *worker_; }

signals:
    void busyStarted();
    void busyEnded();

private:
    void busyTick();
    void endBusy();
    void coverWindow();

    QWidget* window_;
    DeviceControls& controls_;
    std::unique_ptr<DeviceWorker> worker_;
    std::shared_ptr<limer::ReportTraceWriter> trace_;
    std::function<void(const QString&)> errorReporter_;
    QTableView* eventLogView_ = nullptr;
    EventLog* eventLog_ = nullptr;
    QFrame* busyPanel_ = nullptr;
    BusySpinner* busySpinner_ = nullptr;
    QTimer* busyTimer_ = nullptr;
    BusyState busyState_;
    QPointer<QWidget> focusBeforeBusy_;  // where the focus was when the busy state began
    std::array<DeferredOperation, 3> deferred_{};
};
