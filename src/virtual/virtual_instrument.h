// A ЛИМЕР instrument on the kernel's own HID stack: the simulated firmware
// (the one --simulate uses) behind a uhid device with the USB instrument's
// identity and reports. Programs reach it through /dev/hidraw* and hidapi
// exactly as they reach an instrument on a USB cable.
//
// Each instrument is served by a thread of its own, which answers the
// kernel, carries out the faults asked for and keeps a journal; the calls
// below may come from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "device/guards.h"
#include "device/series.h"
#include "device/sim_firmware.h"
#include "virtual/uhid_device.h"

namespace limer::virt {

// A vendor-defined usage page with one 9-byte input and one 9-byte output
// report and no report IDs: the 10-byte command report less its report ID 0.
std::span<const std::uint8_t> InstrumentReportDescriptor();
inline constexpr std::size_t kWireReportSize = 9;

struct ParamSetting {
    std::uint16_t number;
    std::int32_t value;
};

// One report that crossed the kernel, in either direction.
struct Traffic {
    enum class Kind { Received, Sent };
    Kind kind;
    // Received: the output report as the kernel handed it over, report ID
    // first. Sent: the input report as given to the kernel.
    std::vector<std::uint8_t> bytes;
};

class VirtualInstrument {
public:
    struct Options {
        std::string serial = "18000001";
        std::uint16_t productId = kProductIdA;
        // Guards the firmware takes; others leave every value as it was.
        std::uint32_t openGuard = kDefaultWriteOpenGuard;
        std::uint32_t closeGuard = kDefaultWriteCloseGuard;
        bool answering = true;  // false: requests are taken in but never answered
        std::chrono::milliseconds replyDelay{0};  // each reply this much later
        // Takes in this many reports, then is pulled out as the next one
        // arrives, before answering it; nullopt: never.
        std::optional<int> unplugAfter;
        // After such an unplug, plugged back in this much later (once).
        std::optional<std::chrono::milliseconds> replugAfter;
        std::vector<ParamSetting> params;  // set before it is first plugged in
    };
    // Opens /dev/uhid: a file descriptor, or -1 with errno set.
    using Opener = std::function<int()>;
    static int OpenDevUhid();

    explicit VirtualInstrument(Options options, Opener opener = OpenDevUhid);
    ~VirtualInstrument();  // unplugs and stops serving
    VirtualInstrument(const VirtualInstrument&) = delete;
    VirtualInstrument& operator=(const VirtualInstrument&) = delete;

    // Plugs the instrument in and starts serving it. On failure *error says
    // why in the system's words and errno is kept for the caller.
    bool start(std::string* error);

    // Pulled out now (UHID_DESTROY) and plugged in again (UHID_CREATE2 on a
    // new /dev/uhid, as a new device); both return once the kernel has it.
    void unplug();
    bool plug();
    bool plugged() const;
    // How often it has been plugged in; each time it is a new device.
    int plugCount() const;
    // True when it is unplugged and nothing will plug it in again.
    bool goneForGood() const;

    // Faults, from now on.
    void setAnswering(bool answering);
    void setReplyDelay(std::chrono::milliseconds delay);
    void setUnplugAfter(int reports);  // as Options::unplugAfter, counted from now
    // Replies carry only this many bytes (0: the whole report).
    void setShortReplies(std::size_t bytes);
    // Replies from now on are kept back until released, then sent in order
    // that much later: a reply made late by as much as a test wants.
    void holdReplies();
    void releaseReplies(std::chrono::milliseconds after);

    // The firmware.
    std::int32_t param(std::uint16_t number) const;
    void setParam(std::uint16_t number, std::int32_t value);
    ClockRecord clockNow() const;

    std::vector<Traffic> journal() const;
    // The output reports received, as the kernel handed them over.
    std::vector<std::vector<std::uint8_t>> received() const;
    void clearJournal();
    // Called on the serving thread for each report received and sent.
    void setJournalSink(std::function<void(const Traffic&)> sink);

    // The string the kernel shows as the device's HID_PHYS, one per plug.
    std::string phys() const;
    // The hidraw node the kernel made for the device now plugged in, once
    // it stands; nullopt when none came within the time given.
    std::optional<std::string> waitForNode(std::chrono::milliseconds timeout) const;

    const Options& options() const { return options_; }

private:
    struct PendingReply {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> bytes;
    };
    enum class Command { None, Unplug, Plug, Quit };

    void serve();
    bool plugLocked(std::string* error);  // under mutex_, on the serving thread or before it runs
    void unplugLocked();
    void handleEvent(const UhidEvent& event);  // under mutex_
    void receive(const std::vector<std::uint8_t>& bytes);  // under mutex_
    void sendDueReplies(std::chrono::steady_clock::time_point now);  // under mutex_
    void record(Traffic::Kind kind, std::vector<std::uint8_t> bytes);  // under mutex_
    void runCommand(Command command);
    void wake() const;

    Options options_;
    Opener opener_;
    std::string physBase_;
    int wakeFd_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable commandDone_;
    Command command_ = Command::None;
    bool commandResult_ = false;
    std::unique_ptr<UhidDevice> device_;
    int plugCount_ = 0;
    SimFirmware firmware_;
    bool answering_;
    std::chrono::milliseconds replyDelay_;
    std::optional<int> unplugAfter_;  // reports still taken in before the unplug
    std::size_t shortReplyBytes_ = 0;
    bool holding_ = false;
    std::optional<std::chrono::steady_clock::time_point> replugDue_;
    bool replugUsed_ = false;
    std::deque<PendingReply> pending_;
    std::vector<Traffic> journal_;
    std::function<void(const Traffic&)> journalSink_;

    std::thread thread_;
};

// The hidraw node of the HID device whose HID_PHYS is phys, from sysfs;
// nullopt while there is none.
std::optional<std::string> FindHidrawNode(const std::string& phys);

}  // namespace limer::virt
