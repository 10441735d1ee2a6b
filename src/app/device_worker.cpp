#include "app/device_worker.h"

#include <QCoreApplication>
#include <exception>
#include <future>

#if defined(__linux__)
#include <pthread.h>
#endif

struct DeviceWorker::Device {
    // The instrument's lock is held while it is open: limerctl waits its turn.
    explicit Device(std::unique_ptr<limer::HidTransport> t)
        : transport(std::move(t)), discovery(*transport, link, limer::Discovery::Locks::Take)
    {}
    std::unique_ptr<limer::HidTransport> transport;
    limer::DeviceLink link;
    limer::Discovery discovery;
};

DeviceWorker::DeviceWorker(std::unique_ptr<limer::HidTransport> transport, QObject* parent)
    : QObject(parent), device_(std::make_unique<Device>(std::move(transport)))
{
    thread_ = std::thread([this] { run(); });
}

DeviceWorker::~DeviceWorker()
{
    // A long exchange (the erase waits up to 10 s) is given up between two
    // slices of its wait, so closing the window never hangs on the instrument.
    device_->link.requestStop();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    jobsWaiting_.notify_all();
    thread_.join();
    // Results not yet delivered go with this object; so do the queued calls
    // that would have delivered them (QObject drops its posted events).
}

void DeviceWorker::run()
{
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "device");
#endif
    for (;;) {
        DeviceJob job;
        {
            std::unique_lock lock(mutex_);
            jobsWaiting_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        UiContinuation then;
        try {
            then = job(device_->link, device_->discovery);
        } catch (const std::exception& e) {
            then = [this, message = QString::fromUtf8(e.what())] { reportError(message); };
        } catch (...) {
            then = [this] { reportError(QString()); };
        }
        QEvent* wake = nullptr;
        {
            const std::lock_guard lock(mutex_);
            results_.push_back(std::move(then));
            // Made under the mutex, which the window's thread takes before it
            // looks at the event: Qt's own lock in postEvent is one
            // ThreadSanitizer cannot see. (A queued call would also leave its
            // slot object, made here, to be freed there unseen.)
            wake = new QEvent(resultsEventType());
        }
        QCoreApplication::postEvent(this, wake);
    }
}

QEvent::Type DeviceWorker::resultsEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool DeviceWorker::event(QEvent* event)
{
    {
        // The device thread made its event under this mutex.
        const std::lock_guard lock(mutex_);
    }
    if (event->type() != resultsEventType())
        return QObject::event(event);
    deliverResults();
    return true;
}

void DeviceWorker::deliverResults()
{
    for (;;) {
        UiContinuation then;
        {
            const std::lock_guard lock(mutex_);
            if (results_.empty())
                return;
            then = std::move(results_.front());
            results_.pop_front();
        }
        --pending_;
        if (then)
            then();
        if (pending_ == 0)
            emit idle();
    }
}

void DeviceWorker::execute(DeviceJob job)
{
    ++pending_;
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    jobsWaiting_.notify_one();
}

void DeviceWorker::post(std::function<void(limer::DeviceLink&)> job)
{
    execute([job = std::move(job)](limer::DeviceLink& link, limer::Discovery&) -> UiContinuation {
        job(link);
        return {};
    });
}

std::vector<std::string> DeviceWorker::loadHidLibrary(std::chrono::milliseconds limit)
{
    auto lines = std::make_shared<std::promise<std::vector<std::string>>>();
    std::future<std::vector<std::string>> result = lines->get_future();
    execute([lines](limer::DeviceLink&, limer::Discovery& discovery) -> UiContinuation {
        try {
            lines->set_value(discovery.LoadHidLibrary());
        } catch (const std::exception& e) {
            lines->set_value({e.what()});
        }
        return {};
    });
    // The library's name is a constant of the transport, safe to ask here.
    if (result.wait_for(limit) != std::future_status::ready)
        return {"Loading " + device_->transport->libraryName()
                + " takes longer than expected; the instrument is looked for once it is ready"};
    return result.get();
}

void DeviceWorker::findDevice(std::function<void(const limer::DiscoveryResult&)> done)
{
    execute([done = std::move(done)](limer::DeviceLink&, limer::Discovery& discovery) -> UiContinuation {
        limer::DiscoveryResult result;
        QString error;
        try {
            result = discovery.FindDevice();
        } catch (const std::exception& e) {
            // A discovery that fails counts as not found; supervision goes on.
            result = {};
            error = QString::fromUtf8(e.what());
        }
        return [done, result = std::move(result), error] {
            done(result);
            if (!error.isNull())
                qWarning("device discovery failed: %s", qUtf8Printable(error));
        };
    });
}

void DeviceWorker::setGuards(std::uint32_t openGuard, std::uint32_t closeGuard)
{
    post([openGuard, closeGuard](limer::DeviceLink& link) { link.setGuards(openGuard, closeGuard); });
}

void DeviceWorker::setTraceSink(limer::TraceSink sink)
{
    post([sink = std::move(sink)](limer::DeviceLink& link) { link.setTraceSink(sink); });
}

void DeviceWorker::reportError(const QString& message)
{
    if (errorHandler_)
        errorHandler_(message);
    else
        qWarning("device job failed: %s", qUtf8Printable(message));
}
