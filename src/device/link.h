// The device link: the one report buffer, the open handle and the exchange.
// Every operation talks to the instrument through one DeviceLink, one
// exchange at a time; an exchange that fails ends the operation.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "device/guards.h"
#include "device/report.h"
#include "device/transport.h"

namespace limer {

// How long a reply may take: the erase of the whole memory takes longest.
inline constexpr std::chrono::milliseconds kExchangeTimeout{1000};
inline constexpr std::chrono::milliseconds kEraseTimeout{10000};
// A reply is awaited in slices this long, so that a stop request ends a
// wait at once instead of after the whole timeout.
inline constexpr std::chrono::milliseconds kReplyWaitSlice{20};
// After a reply did not come in time, the next exchange first waits this
// long for it: the instrument answers in order, so a late reply still on
// its way would come first and be taken for the next request's.
inline constexpr std::chrono::milliseconds kLateReplyWait{1000};

struct ParamWrite {
    std::uint16_t param;
    std::int32_t value;
};

// How a verified write sequence ended.
enum class WriteOutcome {
    Taken,  // every value read back equals the value written
    NotTaken,  // a value read back differs: the instrument kept its own
    LinkLost,  // an exchange failed
};

enum class TraceDirection { Sent, Received };
using TraceSink = std::function<void(TraceDirection, const Report&)>;

class DeviceLink {
public:
    DeviceLink();
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // The handle of the opened instrument; replacing it closes the old one.
    void setHandle(std::unique_ptr<HidHandle> handle);
    void closeHandle();
    bool hasHandle() const { return handle_ != nullptr; }
    // True once an I/O call on the current handle has failed: the device is
    // gone or was replaced, and discovery should open it anew.
    bool handleFailed() const { return handleFailed_; }

    // Opens the instrument anew; set by whoever opened the handle.
    using Reopener = std::function<std::unique_ptr<HidHandle>()>;
    void setReopener(Reopener reopener) { reopener_ = std::move(reopener); }
    // Marks the start of an operation. An instrument unplugged and plugged
    // back between two discovery ticks leaves a dead handle; if the first
    // exchange of the operation finds it dead before anything is sent, the
    // instrument is opened once more and the operation goes on over the new
    // handle. A handle that dies later in the operation ends it.
    void beginOperation() { reopenAllowed_ = true; }

    void setGuards(std::uint32_t openGuard, std::uint32_t closeGuard);
    std::uint32_t openGuard() const { return openGuard_; }
    std::uint32_t closeGuard() const { return closeGuard_; }
    void setTraceSink(TraceSink sink) { trace_ = std::move(sink); }

    // The one 10-byte buffer in which requests are built and replies land.
    Report& reportBuffer() { return reportBuffer_; }
    const Report& reportBuffer() const { return reportBuffer_; }

    // Writes reportBuffer and reads the reply into it. False when the write
    // fails or is short, the read fails or no reply comes within timeoutMs;
    // then the buffer still holds the request and must not be read as a reply.
    bool ExchangeReport(std::chrono::milliseconds timeout = kExchangeTimeout);

    // Asks the link to give up: the reply being awaited is abandoned within
    // one wait slice and every exchange after it fails without sending.
    // The one call that may come from another thread than the link's.
    void requestStop() { stopRequested_.store(true); }

    // One exchange each; nullopt / false when the exchange failed.
    std::optional<std::int32_t> readParam(std::uint16_t param);
    std::optional<ClockRecord> readClock();
    bool setClock(const ClockRecord& clock);
    bool writeOpen();
    bool writeParam(std::uint16_t param, std::int32_t value);
    bool writeClose();
    bool eraseLog();
    bool applyNetwork();
    // cmdWriteOpen, one cmdWriteParam per entry, cmdWriteClose; stops at the
    // first failed exchange.
    bool writeSequence(std::span<const ParamWrite> writes);
    // Reads each parameter back in the order written and compares it with
    // the value written; stops at the first that differs. An instrument
    // whose guards do not match ignores the writes and still replies, so
    // this is the only way to know a write was taken.
    WriteOutcome verifyWrites(std::span<const ParamWrite> writes);
    // writeSequence, then verifyWrites.
    WriteOutcome writeSequenceVerified(std::span<const ParamWrite> writes);

private:
    void drainInput();
    void awaitLateReply();

    Report reportBuffer_{};
    std::unique_ptr<HidHandle> handle_;
    std::uint32_t openGuard_ = kDefaultWriteOpenGuard;
    std::uint32_t closeGuard_ = kDefaultWriteCloseGuard;
    TraceSink trace_;
    Reopener reopener_;
    bool handleFailed_ = false;
    bool replyOwed_ = false;  // the last exchange's reply did not come in time
    bool reopenAllowed_ = false;
    std::atomic<bool> stopRequested_{false};
};

// The message an operation logs when its exchange failed.
inline constexpr const char* kNoLinkMessage = "ОШИБКА! Нет связи с прибором";
// The message an operation logs when the instrument kept other values than
// those written.
inline constexpr const char* kNotTakenMessage = "ОШИБКА! Прибор не принял записанные значения";

}  // namespace limer
