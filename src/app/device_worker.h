// The device worker: one thread that owns the transport, the device link and
// discovery, and runs every piece of device I/O, one job at a time in the
// order posted. The window never blocks on the instrument; results come back
// to the window's thread as queued calls.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/discovery.h"
#include "device/link.h"
#include "device/transport.h"

class QThread;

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
    std::vector<std::string> loadHidLibrary();  // waits for the result
    void findDevice(std::function<void(const limer::DiscoveryResult&)> done);
    void setGuards(std::uint32_t openGuard, std::uint32_t closeGuard);
    void setTraceSink(limer::TraceSink sink);

    // Where an exception that escaped a job is shown (window's thread).
    void setErrorHandler(std::function<void(const QString&)> handler) { errorHandler_ = std::move(handler); }

    // Jobs posted whose continuation has not yet run on the window's thread.
    int pendingJobs() const { return pending_; }
    // Processes events until no job is pending; false on time-out.
    bool waitForIdle(int timeoutMs);

private:
    struct Device;
    void reportError(const QString& message);

    std::unique_ptr<Device> device_;
    std::unique_ptr<QThread> thread_;
    QObject* executor_ = nullptr;  // lives on thread_, receives the jobs
    std::function<void(const QString&)> errorHandler_;
    int pending_ = 0;  // window's thread only
};
