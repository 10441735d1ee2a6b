// The simulated instrument: the firmware (SimFirmware) behind an endpoint
// that behaves like a real instrument's USB side: the same transport
// interface, latency, injected faults, and a journal of every report.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device/guards.h"
#include "device/report.h"
#include "device/series.h"
#include "device/sim_firmware.h"
#include "device/transport.h"

namespace limer {

struct JournalEntry {
    enum class Kind { Received, Sent };
    Kind kind;
    Report bytes;
};

// The serial number of the simulated instrument when none is given (series 24).
inline constexpr const char* kDefaultSimulatedSerial = "18000001";
// How long a report takes each way over USB (a full-speed HID endpoint is
// polled once a millisecond): the latency simulated instruments of the
// programs get, so that what is timed against them compares with the real.
inline constexpr std::chrono::microseconds kUsbReportLatency{1000};

class SimInstrument {
public:
    struct Options {
        std::uint16_t productId = kProductIdA;
        std::u32string serial = U"18000001";  // series 24
        bool serialReadable = true;  // false: the serial string cannot be read
        std::uint32_t openGuard = kDefaultWriteOpenGuard;
        std::uint32_t closeGuard = kDefaultWriteCloseGuard;
        std::chrono::microseconds latency{0};  // per report, each way
    };

    SimInstrument();
    explicit SimInstrument(Options options);

    const Options& options() const { return options_; }

    // Firmware state.
    std::int32_t param(std::uint16_t number) const;
    void setParam(std::uint16_t number, std::int32_t value);
    // Sets a packed-text block from UTF-8 text (no check of its length).
    void setText(std::uint16_t firstParam, std::size_t blockBytes, const std::string& utf8);
    std::string text(std::uint16_t firstParam, std::size_t blockBytes) const;
    bool writeSequenceOpen() const;
    int networkApplyCount() const;
    int eraseCount() const;

    // The clock: the host's local time plus the offset that cmdSetClock set.
    ClockRecord clockNow() const;
    // Forces the bytes of every cmdReadClock reply (nullopt: the clock again).
    void setClockReply(std::optional<ClockRecord> reply);

    // Fault injection.
    void unplug();
    void plug();
    bool plugged() const;
    void unplugAfter(int reports);  // after N more reports, unplug
    void setAnswering(bool answering);  // false: requests get no reply
    // The next reply comes only once the reads have waited this long for it
    // (each read that finds nothing counts as its time-out passed), and the
    // replies after it follow it, as a firmware answers in order.
    void answerLate(std::chrono::milliseconds after);
    void setGarbageReplies(bool garbage);  // replies of random bytes
    void setShortWrites(bool shortWrites);  // writes send fewer than 10 bytes
    // Replies carry only this many bytes (0: whole), as a read hands them
    // over where the kernel passes a short report on. Debian 12's Linux 6.1
    // drops it instead ("Event data for report 0 was too short"): then the
    // program hears no reply at all.
    void setShortReplies(int bytes);
    void setReplyQueue(std::vector<Report> pending);  // input waiting before any request

    // The journal of every report received and every reply sent, in order.
    std::vector<JournalEntry> journal() const;
    std::vector<Report> received() const;  // only the reports received
    void clearJournal();
    void writeJournal(std::ostream& out) const;  // hex lines: "> " received, "< " sent

    // The handle side, used by SimTransport.
    int handleWrite(std::span<const std::uint8_t> data);
    int handleRead(std::span<std::uint8_t> data, int timeoutMs);

private:
    Report process(const Report& request);  // under lock

    Options options_;
    mutable std::mutex mutex_;
    SimFirmware firmware_;  // under mutex_
    bool plugged_ = true;
    int unplugAfter_ = -1;
    bool answering_ = true;
    bool unplugOnceAnswered_ = false;  // unplugAfter's last report: gone once its reply is read
    std::optional<std::chrono::milliseconds> lateAfter_;  // armed for the next reply
    struct Late {
        std::chrono::milliseconds waitLeft;
        std::vector<Report> replies;  // the late one first
    };
    std::optional<Late> late_;
    bool garbage_ = false;
    bool shortWrites_ = false;
    int shortReplyBytes_ = 0;
    std::uint32_t garbageSeed_ = 12345;
    std::vector<Report> inputQueue_;
    std::vector<JournalEntry> journal_;
};

struct SimOpenPaths;

// A transport over simulated devices: instruments and other HID devices of
// our vendor, in enumeration order, with failures to inject.
class SimTransport : public HidTransport {
public:
    SimTransport();
    ~SimTransport() override;
    // Adds an instrument at a path; returns the path. Without one it takes
    // the lowest free "sim:N", as the kernel numbers hidraw nodes: a number
    // stays taken while a handle to the device that had it is open, so an
    // instrument plugged back while a dead handle is held comes at another.
    std::string add(std::shared_ptr<SimInstrument> instrument, std::string path = {});
    // Adds another HID device that is no instrument of ours.
    void addForeign(std::uint16_t vendorId, std::uint16_t productId, std::string path);
    void remove(const std::string& path);
    void setInitialiseFails(bool fails)
    {
        std::lock_guard lock(mutex_);
        initFails_ = fails;
    }
    void setEnumerationFails(bool fails)
    {
        std::lock_guard lock(mutex_);
        enumFails_ = fails;
    }
    void setOpenFailure(const std::string& path, std::optional<OpenFailure> failure);
    int openCount() const
    {
        std::lock_guard lock(mutex_);
        return openCount_;
    }
    int openHandles() const;  // handles opened and not yet closed

    bool initialise() override
    {
        std::lock_guard lock(mutex_);
        return !initFails_;
    }
    std::string libraryName() const override { return "libhidapi-hidraw.so.0"; }
    std::optional<std::vector<HidDeviceInfo>> enumerate(std::uint16_t vendorId) override;
    std::unique_ptr<HidHandle> open(const std::string& path, OpenFailure* failure) override;
    // Simulated instruments belong to the program that simulates them.
    bool sharedWithOtherPrograms() const override { return false; }

private:
    struct Entry {
        std::string path;
        std::uint16_t vendorId;
        std::uint16_t productId;
        std::shared_ptr<SimInstrument> instrument;  // null for foreign devices
        std::optional<OpenFailure> openFailure;
    };
    // Tests plug, unplug and count while the worker enumerates and opens:
    // every member below is read and written under it.
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    bool initFails_ = false;
    bool enumFails_ = false;
    int openCount_ = 0;
    // The paths of the handles open now, shared with the handles, which may
    // outlive the transport.
    std::shared_ptr<SimOpenPaths> openPaths_;
};

}  // namespace limer
