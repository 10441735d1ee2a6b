#include "app/device_worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <exception>

struct DeviceWorker::Device {
    explicit Device(std::unique_ptr<limer::HidTransport> t) : transport(std::move(t)), discovery(*transport, link) {}
    std::unique_ptr<limer::HidTransport> transport;
    limer::DeviceLink link;
    limer::Discovery discovery;
};

DeviceWorker::DeviceWorker(std::unique_ptr<limer::HidTransport> transport, QObject* parent)
    : QObject(parent), device_(std::make_unique<Device>(std::move(transport))), thread_(std::make_unique<QThread>())
{
    thread_->setObjectName(QStringLiteral("device"));
    executor_ = new QObject;
    executor_->moveToThread(thread_.get());
    thread_->start();
}

DeviceWorker::~DeviceWorker()
{
    // A long exchange (the erase waits up to 10 s) is given up between two
    // slices of its wait, so closing the window never hangs on the instrument.
    device_->link.requestStop();
    thread_->quit();
    thread_->wait();
    delete executor_;  // its thread has ended; queued jobs go with it
}

void DeviceWorker::execute(DeviceJob job)
{
    ++pending_;
    QMetaObject::invokeMethod(
        executor_,
        [this, job = std::move(job)]() {
            UiContinuation then;
            try {
                then = job(device_->link, device_->discovery);
            } catch (const std::exception& e) {
                then = [this, message = QString::fromUtf8(e.what())] { reportError(message); };
            } catch (...) {
                then = [this] { reportError(QString()); };
            }
            QMetaObject::invokeMethod(
                this,
                [this, then = std::move(then)]() {
                    --pending_;
                    if (then)
                        then();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void DeviceWorker::post(std::function<void(limer::DeviceLink&)> job)
{
    execute([job = std::move(job)](limer::DeviceLink& link, limer::Discovery&) -> UiContinuation {
        job(link);
        return {};
    });
}

std::vector<std::string> DeviceWorker::loadHidLibrary()
{
    std::vector<std::string> lines;
    QMetaObject::invokeMethod(
        executor_,
        [this, &lines] {
            try {
                lines = device_->discovery.LoadHidLibrary();
            } catch (const std::exception& e) {
                lines.push_back(e.what());
            }
        },
        Qt::BlockingQueuedConnection);
    return lines;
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

bool DeviceWorker::waitForIdle(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (pending_ > 0) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (pending_ > 0)
            QThread::usleep(200);
    }
    return true;
}

void DeviceWorker::reportError(const QString& message)
{
    if (errorHandler_)
        errorHandler_(message);
    else
        qWarning("device job failed: %s", qUtf8Printable(message));
}
