#include "device/link.h"

#include <algorithm>
#include <utility>

namespace limer {

namespace {
// The kernel queues at most 64 input reports; anything beyond that many
// non-blocking reads means the device keeps talking, and we go on anyway.
constexpr int kMaxDrainReads = 128;
}  // namespace

DeviceLink::DeviceLink() = default;
DeviceLink::~DeviceLink() = default;

void DeviceLink::setHandle(std::unique_ptr<HidHandle> handle)
{
    handle_ = std::move(handle);
    handleFailed_ = false;
}

void DeviceLink::closeHandle()
{
    handle_.reset();
    reopener_ = nullptr;
    handleFailed_ = false;
}

void DeviceLink::setGuards(std::uint32_t openGuard, std::uint32_t closeGuard)
{
    openGuard_ = openGuard;
    closeGuard_ = closeGuard;
}

void DeviceLink::drainInput()
{
    Report scratch{};
    for (int i = 0; i < kMaxDrainReads; ++i) {
        const int n = handle_->read(AfterReportId(scratch), 0);
        if (n < 0)
            handleFailed_ = true;
        if (n <= 0)
            return;
    }
}

bool DeviceLink::ExchangeReport(std::chrono::milliseconds timeout)
{
    if (!handle_ || stopRequested_.load())
        return false;
    // A reply that came too late for an earlier exchange must not be taken
    // as the reply to this one.
    drainInput();
    const bool mayReopen = std::exchange(reopenAllowed_, false);
    if (handleFailed_ && mayReopen && reopener_) {
        std::unique_ptr<HidHandle> fresh = reopener_();
        if (!fresh)
            return false;
        handle_ = std::move(fresh);
        handleFailed_ = false;
        drainInput();
    }

    Put(reportBuffer_, kReportId, 0);
    if (trace_)
        trace_(TraceDirection::Sent, reportBuffer_);
    const int written = handle_->write(reportBuffer_);
    if (written != static_cast<int>(kReportSize)) {
        if (written < 0)
            handleFailed_ = true;
        return false;
    }

    // hidapi hands back the input report without its report ID. The wait is
    // counted in the slices asked for, not by the clock, so a handle that
    // answers "nothing yet" at once cannot stretch or shorten it.
    Report reply = reportBuffer_;
    const std::span<std::uint8_t> into = AfterReportId(reply);
    int got = 0;
    for (auto waited = std::chrono::milliseconds::zero(); got == 0 && waited < timeout && !stopRequested_.load();) {
        const auto slice = std::min(kReplyWaitSlice, timeout - waited);
        got = handle_->read(into, static_cast<int>(slice.count()));
        waited += slice;
    }
    if (got < 0)
        handleFailed_ = true;
    // A short reply would leave bytes of our own request where the reply's
    // should be: it is no reply.
    if (got != static_cast<int>(into.size()))
        return false;
    Put(reply, kReportId, 0);
    reportBuffer_ = reply;
    if (trace_)
        trace_(TraceDirection::Received, reportBuffer_);
    return true;
}

std::optional<std::int32_t> DeviceLink::readParam(std::uint16_t param)
{
    BuildReadParam(reportBuffer_, param);
    if (!ExchangeReport())
        return std::nullopt;
    return ReplyValue(reportBuffer_);
}

std::optional<ClockRecord> DeviceLink::readClock()
{
    BuildReadClock(reportBuffer_);
    if (!ExchangeReport())
        return std::nullopt;
    return ReplyClock(reportBuffer_);
}

bool DeviceLink::setClock(const ClockRecord& clock)
{
    BuildSetClock(reportBuffer_, clock);
    return ExchangeReport();
}

bool DeviceLink::writeOpen()
{
    BuildWriteOpen(reportBuffer_, openGuard_);
    return ExchangeReport();
}

bool DeviceLink::writeParam(std::uint16_t param, std::int32_t value)
{
    BuildWriteParam(reportBuffer_, param, value);
    return ExchangeReport();
}

bool DeviceLink::writeClose()
{
    BuildWriteClose(reportBuffer_, closeGuard_);
    return ExchangeReport();
}

bool DeviceLink::eraseLog()
{
    BuildEraseLog(reportBuffer_);
    return ExchangeReport(kEraseTimeout);
}

bool DeviceLink::applyNetwork()
{
    BuildApplyNetwork(reportBuffer_);
    return ExchangeReport();
}

bool DeviceLink::writeSequence(std::span<const ParamWrite> writes)
{
    if (!writeOpen())
        return false;
    for (const ParamWrite& w : writes)
        if (!writeParam(w.param, w.value))
            return false;
    return writeClose();
}

WriteOutcome DeviceLink::verifyWrites(std::span<const ParamWrite> writes)
{
    for (const ParamWrite& w : writes) {
        const std::optional<std::int32_t> value = readParam(w.param);
        if (!value)
            return WriteOutcome::LinkLost;
        if (*value != w.value)
            return WriteOutcome::NotTaken;
    }
    return WriteOutcome::Taken;
}

WriteOutcome DeviceLink::writeSequenceVerified(std::span<const ParamWrite> writes)
{
    if (!writeSequence(writes))
        return WriteOutcome::LinkLost;
    return verifyWrites(writes);
}

}  // namespace limer
