// The device worker: one thread that owns the transport, the device link and
// discovery, and runs every piece of device I/O, one job at a time in the
// order posted. The window never blocks on the instrument. Jobs and their
// results pass between the threads through queues under one mutex of our
// own, so that every handover is one ThreadSanitizer can see; an event posted
// to the worker only wakes the window's thread to take the results.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/discovery.h"
#include "device/link.h"
#include "device/transport.h"

class DeviceWorker : public QObject {
    Q_OBJECT
public:
    // A job runs on the device thread and returns what the window's thread
    // does with its outcome (or nothing).
    using UiContinuation = std::function<void()>;
    using DeviceJob = std::function<UiContinuation(limer::DeviceLink&, limer::Discovery&)>;

    explicit DeviceWorker(std::unique_ptr<limer::HidTransport> transport, QObject* parent = nullptr);
    ~DeviceWorker() override;  // stops the running job's exchanges, drops queued ones

    // Queues job after every job posted before it.
    void execute(DeviceJob job);
    // A job on the link whose result is not needed.
    void post(std::function<void(limer::DeviceLink&)> job);

    // Typed helpers.
    // Prepares the HID library and waits for its failure lines, at most
    // limit: a library that does not answer by then gets one line that says
    // so, and supervision goes on once it does answer.
    std::vector<std::string> loadHidLibrary(std::chrono::milliseconds limit);
    void findDevice(std::function<void(const limer::DiscoveryResult&)> done);
    void setGuards(std::uint32_t openGuard, std::uint32_t closeGuard);
    void setTraceSink(limer::TraceSink sink);

    // Where an exception that escaped a job is shown (window's thread).
    void setErrorHandler(std::function<void(const QString&)> handler) { errorHandler_ = std::move(handler); }

    // Jobs posted whose continuation has not yet run on the window's thread.
    int pendingJobs() const { return pending_; }

    // The event that has the window's thread take the results.
    static QEvent::Type resultsEventType();

signals:
    // Every job posted has run and its continuation too (pendingJobs() is 0).
    void idle();

protected:
    bool event(QEvent* event) override;

private:
    struct Device;
    void run();  // the device thread
    void deliverResults();  // the window's thread
    void reportError(const QString& message);

    std::unique_ptr<Device> device_;
    std::mutex mutex_;
    std::condition_variable jobsWaiting_;
    std::deque<DeviceJob> jobs_;  // under mutex_
    std::deque<UiContinuation> results_;  // under mutex_, one per job run
    bool stopping_ = false;  // under mutex_
    std::thread thread_;
    std::function<void(const QString&)> errorHandler_;
    int pending_ = 0;  // window's thread only
};
