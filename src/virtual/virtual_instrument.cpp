/*
 * Simulates one instrument on uhid: a firmware model answers output reports, and a serving thread
 * handles the device's traffic. mutex_ guards the shared state. Other threads change settings
 * under it or, while the thread runs, post a plug, unplug or quit through runCommand with an
 * eventfd wake-up and wait until it is done. The thread polls the eventfd and the uhid descriptor
 * and hands output reports to receive. receive runs the firmware and queues replies with due
 * times, and sendDueReplies sends them in queue order. Each plug makes a new UhidDevice with a
 * fresh phys string, by which waitForNode finds the hidraw node in sysfs.
 */
#include "virtual/virtual_instrument.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace limer::virt {

namespace {

using Clock = std::chrono::steady_clock;

// clang-format off
constexpr std::uint8_t kReportDescriptor[] = {
    0x06, 0x00, 0xFF,  // Usage Page (vendor-defined 0xFF00)
    0x09, 0x01,        // Usage (1)
    0xA1, 0x01,        // Collection (Application)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8 bits)
    0x95, 0x09,        //   Report Count (9)
    0x09, 0x01,        //   Usage (1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x95, 0x09,        //   Report Count (9)
    0x09, 0x01,        //   Usage (1)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};
// clang-format on

std::atomic<int> instancesMade{0};

}  // namespace

std::span<const std::uint8_t> InstrumentReportDescriptor() { return kReportDescriptor; }

int VirtualInstrument::OpenDevUhid() { return ::open("/dev/uhid", O_RDWR | O_CLOEXEC); }

// physBase_ joins the process ID and a per-process counter, so instruments in one run, or in two
// runs side by side, get different phys strings. Each plug then appends its plug number: .../1,
// then .../2 after a replug.
VirtualInstrument::VirtualInstrument(Options options, Opener opener)
    : options_(std::move(options)),
      opener_(std::move(opener)),
      physBase_("limer-virtual/" + std::to_string(::getpid()) + "/" + std::to_string(instancesMade++)),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      firmware_(options_.openGuard, options_.closeGuard),
      answering_(options_.answering),
      replyDelay_(options_.replyDelay),
      unplugAfter_(options_.unplugAfter)
{
    // The starting parameters are written into the firmware before any device exists, so the first
    // request already sees them.
    for (const ParamSetting& p : options_.params)
        firmware_.setParam(p.number, p.value);
}

// With a serving thread, Quit makes that thread unplug and return before the join; without one,
// the device is unplugged here.
VirtualInstrument::~VirtualInstrument()
{
    if (thread_.joinable()) {
        runCommand(Command::Quit);
        thread_.join();
    } else {
        std::lock_guard lock(mutex_);
        unplugLocked();
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

// The first plug happens before the thread starts, so a refused create reaches the caller and no
// thread is left running.
bool VirtualInstrument::start(std::string* error)
{
    {
        std::lock_guard lock(mutex_);
        if (wakeFd_ < 0) {
            if (error)
                *error = std::strerror(errno);
            return false;
        }
        if (!plugLocked(error))
            return false;
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

// Does nothing when a device already stands. The phys uses plugCount_ + 1 so that, after the
// increment below, phys() names this plug: the first plug is .../1 and plugCount_ becomes 1.
bool VirtualInstrument::plugLocked(std::string* error)
{
    if (device_)
        return true;
    const int fd = opener_();
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    auto device = std::make_unique<UhidDevice>(fd);
    UhidIdentity id;
    id.name = "LIMER data logger";
    id.phys = physBase_ + "/" + std::to_string(plugCount_ + 1);
    id.uniq = options_.serial;
    id.bus = BUS_USB;
    id.vendor = kVendorId;
    id.product = options_.productId;
    id.version = 0x0100;
    id.descriptor.assign(kReportDescriptor, kReportDescriptor + sizeof kReportDescriptor);
    if (!device->create(id)) {
        // errno is saved across strerror and the string assignment and then restored, so the
        // caller still sees the kernel's reason.
        const int err = errno;
        if (error)
            *error = std::strerror(err);
        errno = err;
        return false;
    }
    device_ = std::move(device);
    ++plugCount_;
    return true;
}

void VirtualInstrument::unplugLocked()
{
    // Closing the file alone would also pull it out; the explicit destroy
    // is what an unplug looks like to the kernel.
    device_.reset();
    // Replies queued for the old device go with it, so none reaches a later plug.
    pending_.clear();
}

// There is one command slot. The first wait lets an earlier caller's command finish. The second
// waits until serve has carried this one out under the same lock, so its effect and commandResult_
// are visible on return. Must not be called from the serving thread, which would then wait on
// itself.
void VirtualInstrument::runCommand(Command command)
{
    std::unique_lock lock(mutex_);
    commandDone_.wait(lock, [this] { return command_ == Command::None; });
    command_ = command;
    wake();
    commandDone_.wait(lock, [this] { return command_ == Command::None; });
}

// Adds one to the eventfd counter so that poll in serve returns; serve reads and discards the
// count.
void VirtualInstrument::wake() const
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void VirtualInstrument::unplug()
{
    if (thread_.joinable()) {
        runCommand(Command::Unplug);
    } else {
        std::lock_guard lock(mutex_);
        unplugLocked();
    }
}

bool VirtualInstrument::plug()
{
    if (!thread_.joinable()) {
        std::lock_guard lock(mutex_);
        return plugLocked(nullptr);
    }
    runCommand(Command::Plug);
    std::lock_guard lock(mutex_);
    return commandResult_;
}

bool VirtualInstrument::plugged() const
{
    std::lock_guard lock(mutex_);
    return device_ != nullptr;
}

int VirtualInstrument::plugCount() const
{
    std::lock_guard lock(mutex_);
    return plugCount_;
}

bool VirtualInstrument::goneForGood() const
{
    std::lock_guard lock(mutex_);
    return !device_ && !replugDue_;
}

// Each round first works under the lock: it takes the command, replugs if the scheduled time has
// come, sends due replies and sets the poll timeout to the earlier of the replug time and the
// first queued reply. Example: a reply due in 2.3 ms gives 3 ms after rounding up, an overdue one
// gives 0, and no deadline gives -1, waiting for traffic or a wake-up. The poll runs without the
// lock.
void VirtualInstrument::serve()
{
    for (;;) {
        int fd = -1;
        int timeoutMs = -1;
        {
            std::lock_guard lock(mutex_);
            switch (std::exchange(command_, Command::None)) {
            case Command::Quit:
                unplugLocked();
                commandDone_.notify_all();
                return;
            case Command::Unplug:
                replugDue_.reset();
                unplugLocked();
                break;
            case Command::Plug:
                replugDue_.reset();
                commandResult_ = plugLocked(nullptr);
                break;
            case Command::None:
                break;
            }
            commandDone_.notify_all();

            const auto now = Clock::now();
            if (replugDue_ && now >= *replugDue_) {
                replugDue_.reset();
                plugLocked(nullptr);
            }
            sendDueReplies(now);

            std::optional<Clock::time_point> next = replugDue_;
            if (!pending_.empty() && (!next || pending_.front().due < *next))
                next = pending_.front().due;
            if (next) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
                timeoutMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
            }
            if (device_)
                fd = device_->fd();
        }

        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd, POLLIN, 0}};
        // A failed poll (a signal) leaves revents clear: the loop goes round.
        ::poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        // With POLLHUP and POLLERR included, a closed kernel side makes readEvent fail and unplugs
        // the device, instead of poll returning at once every round.
        if (fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            std::lock_guard lock(mutex_);
            // Only the serving thread replaces the device, so fd is still its.
            if (const std::optional<UhidEvent> event = device_->readEvent())
                handleEvent(*event);
            else
                unplugLocked();  // the kernel's side is gone
        }
    }
}

void VirtualInstrument::handleEvent(const UhidEvent& event)
{
    switch (event.type) {
    case UhidEvent::Type::Output:
        if (event.reportType == UHID_OUTPUT_REPORT)
            receive(event.data);
        break;
    // The instrument has no feature reports; a USB instrument stalls such a
    // request, which the kernel reports as an I/O error.
    case UhidEvent::Type::GetReport:
        device_->answerGetReport(event.requestId, EIO);
        break;
    case UhidEvent::Type::SetReport:
        device_->answerSetReport(event.requestId, EIO);
        break;
    default:
        break;
    }
}

// The unplug count is checked before the length, so every output report counts. With unplugAfter_
// at 2, the first two reports are answered (2 becomes 1, then 0), and the third finds 0, unplugs
// and gets no answer. A replug is scheduled at most once per instrument.
void VirtualInstrument::receive(const std::vector<std::uint8_t>& bytes)
{
    const auto now = Clock::now();
    record(Traffic::Kind::Received, bytes);
    if (unplugAfter_ && (*unplugAfter_)-- == 0) {
        unplugAfter_.reset();
        unplugLocked();
        if (options_.replugAfter && !replugUsed_) {
            replugUsed_ = true;
            replugDue_ = now + *options_.replugAfter;
        }
        return;
    }
    // The kernel hands over the report with its report ID in front, 0 for a
    // device without numbered reports; usbhid drops that byte before the
    // wire, so a USB instrument's firmware gets the nine bytes after it. A
    // report of another length is none of the firmware's.
    if (bytes.size() != 1 + kWireReportSize || bytes[0] != 0)
        return;
    // The request keeps the leading ID byte: the firmware gets all ten bytes as they were
    // received.
    Report request{};
    std::copy(bytes.begin(), bytes.end(), request.begin());
    const Report reply = firmware_.process(request, LocalNow());
    // The firmware has already processed the request, so writes still change parameters while
    // replies are off.
    if (!answering_)
        return;
    // The reply's first byte is dropped because the descriptor has no report IDs, so the input
    // report is the bare nine bytes. A smaller short-reply limit cuts it further; 4 keeps the
    // first four.
    std::vector<std::uint8_t> wire(reply.begin() + 1, reply.end());
    if (shortReplyBytes_ > 0 && shortReplyBytes_ < wire.size())
        wire.resize(shortReplyBytes_);
    // A held reply gets the largest time point as its due time, so it waits until releaseReplies
    // gives it a real one.
    pending_.push_back({holding_ ? Clock::time_point::max() : now + replyDelay_, std::move(wire)});
    sendDueReplies(now);
}

// Replies leave strictly in queue order, so one not yet due, held ones included, keeps those
// behind it back. A reply the kernel refuses is dropped and not journaled.
void VirtualInstrument::sendDueReplies(Clock::time_point now)
{
    while (device_ && !pending_.empty() && pending_.front().due <= now) {
        std::vector<std::uint8_t> bytes = std::move(pending_.front().bytes);
        pending_.pop_front();
        if (device_->sendInput(bytes))
            record(Traffic::Kind::Sent, std::move(bytes));
    }
}

// Runs with mutex_ held, on whichever thread received or sent, so a sink must not call back into
// this instrument.
void VirtualInstrument::record(Traffic::Kind kind, std::vector<std::uint8_t> bytes)
{
    journal_.push_back({kind, std::move(bytes)});
    if (journalSink_)
        journalSink_(journal_.back());
}

void VirtualInstrument::setAnswering(bool answering)
{
    std::lock_guard lock(mutex_);
    answering_ = answering;
}

void VirtualInstrument::setReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    replyDelay_ = delay;
}

void VirtualInstrument::setUnplugAfter(int reports)
{
    std::lock_guard lock(mutex_);
    unplugAfter_ = reports;
}

void VirtualInstrument::setShortReplies(std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    shortReplyBytes_ = bytes;
}

void VirtualInstrument::holdReplies()
{
    std::lock_guard lock(mutex_);
    holding_ = true;
}

// Only held replies, those marked with the largest time point, get the new due time; delayed ones
// keep theirs.
void VirtualInstrument::releaseReplies(std::chrono::milliseconds after)
{
    std::lock_guard lock(mutex_);
    holding_ = false;
    const auto due = Clock::now() + after;
    for (PendingReply& reply : pending_)
        if (reply.due == Clock::time_point::max())
            reply.due = due;
    wake();  // the serving thread waits for the old due times
}

std::int32_t VirtualInstrument::param(std::uint16_t number) const
{
    std::lock_guard lock(mutex_);
    return firmware_.param(number);
}

void VirtualInstrument::setParam(std::uint16_t number, std::int32_t value)
{
    std::lock_guard lock(mutex_);
    firmware_.setParam(number, value);
}

ClockRecord VirtualInstrument::clockNow() const
{
    std::lock_guard lock(mutex_);
    return firmware_.clockAt(LocalNow());
}

std::vector<Traffic> VirtualInstrument::journal() const
{
    std::lock_guard lock(mutex_);
    return journal_;
}

std::vector<std::vector<std::uint8_t>> VirtualInstrument::received() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::uint8_t>> out;
    for (const Traffic& t : journal_)
        if (t.kind == Traffic::Kind::Received)
            out.push_back(t.bytes);
    return out;
}

void VirtualInstrument::clearJournal()
{
    std::lock_guard lock(mutex_);
    journal_.clear();
}

void VirtualInstrument::setJournalSink(std::function<void(const Traffic&)> sink)
{
    std::lock_guard lock(mutex_);
    journalSink_ = std::move(sink);
}

std::string VirtualInstrument::phys() const
{
    std::lock_guard lock(mutex_);
    return physBase_ + "/" + std::to_string(plugCount_);
}

// Checks every 10 ms and does not hold the lock while sleeping. phys() is read again each time, so
// a replug during the wait moves the search to the new phys.
std::optional<std::string> VirtualInstrument::waitForNode(std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (plugged())
            if (auto node = FindHidrawNode(phys()))
                return node;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Scans each HID device in sysfs for a uevent line that equals HID_PHYS= plus phys exactly, so
// .../1 never matches .../10. Returns /dev/ plus the first hidraw entry whose node exists.
// Directory errors end the iteration through the error codes instead of throwing.
std::optional<std::string> FindHidrawNode(const std::string& phys)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const fs::directory_entry& hid : fs::directory_iterator("/sys/bus/hid/devices", ec)) {
        std::ifstream uevent(hid.path() / "uevent");
        bool ours = false;
        for (std::string line; std::getline(uevent, line);)
            ours = ours || line == "HID_PHYS=" + phys;
        if (!ours)
            continue;
        std::error_code inner;
        for (const fs::directory_entry& raw : fs::directory_iterator(hid.path() / "hidraw", inner)) {
            const std::string node = "/dev/" + raw.path().filename().string();
            if (fs::exists(node, inner))
                return node;
        }
    }
    return std::nullopt;
}

}  // namespace limer::virt
