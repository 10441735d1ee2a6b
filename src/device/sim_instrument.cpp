/*
 * A simulated HID instrument for tests. SimInstrument wraps SimFirmware behind one mutex and adds
 * transport behaviour; SimTransport lists and opens simulated and foreign devices. handleWrite
 * journals a request, runs it through the firmware and queues the reply, and handleRead hands
 * queued replies out without their report ID. Switches for unplugging, silence, a late reply,
 * garbage, short writes and short reads alter that path. Each handle SimTransport opens counts
 * itself in a shared live counter that openHandles reads.
 */
#include "device/sim_instrument.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "device/local_time.h"
#include "device/packed_text.h"
#include "device/params.h"

namespace limer {

namespace {
using namespace std::chrono;

// Holds the calling thread for the latency asked, to within a few
// microseconds: a plain sleep overshoots by the timer slack (50 us on Linux)
// plus the wake-up, which at 1 ms each way made every exchange 10 % slower
// than asked. So: sleep to shortly before the deadline, then spin to it. The
// spin does not yield: on a busy machine a yield can give the core away for
// a whole time slice.
void HoldFor(microseconds latency)
{
    // With a latency of 1000 us the thread sleeps until 800 us and spins for the rest. A latency
    // of 200 us or less is spun entirely.
    constexpr microseconds kSpinLast{200};
    const auto deadline = steady_clock::now() + latency;
#if defined(__linux__)
    // Once per thread, for the thread that talks to the instrument (the
    // device worker): no slack on its sleeps. It has no timers of its own,
    // so nothing else of it wakes more often for this.
    static thread_local const bool slackSet = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)slackSet;
#endif
    if (latency > kSpinLast)
        std::this_thread::sleep_until(deadline - kSpinLast);
    // A busy wait with no yield, so the deadline is met even when the machine is loaded.
    while (steady_clock::now() < deadline) {
    }
}

std::string Hex(const Report& r)
{
    std::ostringstream s;
    // Lower-case, two digits per byte, separated by single spaces; setw applies to one insertion
    // only, so it is set again for every byte.
    for (std::size_t i = 0; i < r.size(); ++i)
        s << (i ? " " : "") << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(r[i]);
    return s.str();
}
}  // namespace

SimInstrument::SimInstrument() : SimInstrument(Options{}) {}

SimInstrument::SimInstrument(Options options)
    : options_(std::move(options)), firmware_(options_.openGuard, options_.closeGuard)
{
    // The name blocks take 32 bytes (8 parameters) and the address blocks take 16 bytes (4
    // parameters).
    const struct {
        std::uint16_t first;
        std::size_t bytes;
        const char* text;
        // clang-format off
    } texts[] = {
        {paramDeviceName, kNameBlockBytes, "box"},
        {paramNetName, kNameBlockBytes, "esp"},
        {paramPassw, kNameBlockBytes, kDefaultNetPassword},
        {paramIPAddr, kAddressBlockBytes, "192.168.1.101"},
        {paramMask, kAddressBlockBytes, "255.255.255.0"},
        {paramGateway, kAddressBlockBytes, "192.168.1.1"},
    };
    // clang-format on
    for (const auto& t : texts)
        setText(t.first, t.bytes, t.text);
}

std::int32_t SimInstrument::param(std::uint16_t number) const
{
    std::lock_guard lock(mutex_);
    return firmware_.param(number);
}

void SimInstrument::setParam(std::uint16_t number, std::int32_t value)
{
    std::lock_guard lock(mutex_);
    firmware_.setParam(number, value);
}

void SimInstrument::setText(std::uint16_t firstParam, std::size_t blockBytes, const std::string& utf8)
{
    // Tests may store texts the program would refuse: cut to the block.
    std::string bytes = Utf8ToCp1251(utf8).value_or(std::string{});
    // Pads with zero bytes, or cuts, to exactly blockBytes. Text that does not encode becomes
    // empty, so its whole block is zeros.
    bytes.resize(blockBytes, '\0');
    // The lock covers the whole loop, so other locked calls see the block either before or after
    // the write, never half written.
    std::lock_guard lock(mutex_);
    for (std::size_t k = 0; k < blockBytes / 4; ++k) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[4 * k + i]);
        firmware_.setParam(static_cast<std::uint16_t>(firstParam + k), static_cast<std::int32_t>(v));
    }
}

std::string SimInstrument::text(std::uint16_t firstParam, std::size_t blockBytes) const
{
    std::vector<std::int32_t> values;
    // Reads blockBytes / 4 parameters; UnpackText stops at the first zero byte.
    for (std::size_t k = 0; k < blockBytes / 4; ++k)
        values.push_back(param(static_cast<std::uint16_t>(firstParam + k)));
    return UnpackText(values);
}

bool SimInstrument::writeSequenceOpen() const
{
    std::lock_guard lock(mutex_);
    return firmware_.sequenceOpen();
}

int SimInstrument::networkApplyCount() const
{
    std::lock_guard lock(mutex_);
    return firmware_.networkApplyCount();
}

int SimInstrument::eraseCount() const
{
    std::lock_guard lock(mutex_);
    return firmware_.eraseCount();
}

ClockRecord SimInstrument::clockNow() const
{
    std::lock_guard lock(mutex_);
    // The clock is read at the host's local time of this call.
    return firmware_.clockAt(LocalNow());
}

void SimInstrument::setClockReply(std::optional<ClockRecord> reply)
{
    std::lock_guard lock(mutex_);
    firmware_.setClockReply(reply);
}

void SimInstrument::unplug()
{
    std::lock_guard lock(mutex_);
    plugged_ = false;
}

void SimInstrument::plug()
{
    std::lock_guard lock(mutex_);
    plugged_ = true;
    // Plugging back in also cancels any unplugAfter countdown.
    unplugAfter_ = -1;
}

bool SimInstrument::plugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

void SimInstrument::unplugAfter(int reports)
{
    std::lock_guard lock(mutex_);
    unplugAfter_ = reports;
    // A positive count lets that many more reports through; zero or less unplugs at once.
    if (reports <= 0)
        plugged_ = false;
}

void SimInstrument::setAnswering(bool answering)
{
    std::lock_guard lock(mutex_);
    answering_ = answering;
}

void SimInstrument::answerLateOnce()
{
    std::lock_guard lock(mutex_);
    // Holds back the reply to the next answered request (see handleRead).
    lateOnce_ = true;
}

void SimInstrument::setGarbageReplies(bool garbage)
{
    std::lock_guard lock(mutex_);
    garbage_ = garbage;
}

void SimInstrument::setShortWrites(bool shortWrites)
{
    std::lock_guard lock(mutex_);
    shortWrites_ = shortWrites;
}

void SimInstrument::setReplyQueue(std::vector<Report> pending)
{
    std::lock_guard lock(mutex_);
    // Replaces the queue; these replies are read before the replies to later writes.
    inputQueue_ = std::move(pending);
}

std::vector<JournalEntry> SimInstrument::journal() const
{
    std::lock_guard lock(mutex_);
    return journal_;
}

std::vector<Report> SimInstrument::received() const
{
    std::lock_guard lock(mutex_);
    std::vector<Report> out;
    // Only the requests, in the order they arrived.
    for (const JournalEntry& e : journal_)
        if (e.kind == JournalEntry::Kind::Received)
            out.push_back(e.bytes);
    return out;
}

void SimInstrument::clearJournal()
{
    std::lock_guard lock(mutex_);
    journal_.clear();
}

void SimInstrument::writeJournal(std::ostream& out) const
{
    // Works on a copy taken under the lock, so writing to out happens without holding it. "> "
    // marks what reached the instrument and "< " what it answered.
    for (const JournalEntry& e : journal())
        out << (e.kind == JournalEntry::Kind::Received ? "> " : "< ") << Hex(e.bytes) << '\n';
}

Report SimInstrument::process(const Report& request)
{
    // Called with mutex_ held, from handleWrite.
    Report reply = firmware_.process(request, LocalNow());
    if (garbage_) {
        // Byte 0 keeps report ID 0; the other nine bytes come from a linear congruential step. The
        // seed carries over between replies, so each garbage reply differs.
        for (std::uint8_t& byte : AfterReportId(reply)) {
            garbageSeed_ = garbageSeed_ * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(garbageSeed_ >> 16);
        }
    }
    return reply;
}

void SimInstrument::setShortReplies(int bytes)
{
    std::lock_guard lock(mutex_);
    shortReplyBytes_ = bytes;
}

int SimInstrument::handleWrite(std::span<const std::uint8_t> data)
{
    // The delay runs before the lock is taken, so other calls are not blocked during it.
    if (options_.latency.count() > 0)
        HoldFor(options_.latency);
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return -1;
    // The write must carry all 10 bytes, report ID included. Rejected writes are not journaled and
    // do not reach the firmware.
    if (data.size() != kReportSize)
        return -1;
    Report request{};
    std::copy(data.begin(), data.end(), request.begin());
    journal_.push_back({JournalEntry::Kind::Received, request});
    // With unplugAfter(2), the first write counts down to 1 and the second to 0, which unplugs;
    // the second request is still answered.
    if (unplugAfter_ > 0 && --unplugAfter_ == 0) {
        unplugAfter_ = -1;
        plugged_ = false;  // this report is answered, nothing after it
    }
    const Report reply = process(request);
    // While not answering, the reply is dropped, but the firmware has already acted on the
    // request.
    if (answering_) {
        if (lateOnce_) {
            lateOnce_ = false;
            lateReply_ = reply;
        } else {
            inputQueue_.push_back(reply);
        }
    }
    // Short writes report 9 bytes even though the request was processed in full.
    return shortWrites_ ? static_cast<int>(kReportSize) - 1 : static_cast<int>(kReportSize);
}

int SimInstrument::handleRead(std::span<std::uint8_t> data, int timeoutMs)
{
    // Latency is added only when the reader waits, not on a poll with a zero timeout.
    if (timeoutMs > 0 && options_.latency.count() > 0)
        HoldFor(options_.latency);
    std::lock_guard lock(mutex_);
    // Replies queued before an unplug can still be read.
    if (!plugged_ && inputQueue_.empty())
        return -1;
    // A late reply turns up once the reader has stopped waiting for it: the
    // next read that does not wait finds it.
    if (inputQueue_.empty() && lateReply_ && timeoutMs == 0) {
        inputQueue_.push_back(*lateReply_);
        lateReply_.reset();
    }
    // 0 means nothing arrived; the timeout itself is never waited out.
    if (inputQueue_.empty())
        return 0;
    const Report reply = inputQueue_.front();
    inputQueue_.erase(inputQueue_.begin());
    // The journal records a reply when it is read, not when it was produced.
    journal_.push_back({JournalEntry::Kind::Sent, reply});
    const auto travels = AfterReportId(reply);
    // At most 9 bytes travel. With setShortReplies(4), only 4 are copied and 4 is returned.
    std::size_t n = std::min(data.size(), travels.size());
    if (shortReplyBytes_ > 0)
        n = std::min(n, static_cast<std::size_t>(shortReplyBytes_));
    std::copy_n(travels.begin(), n, data.begin());
    return static_cast<int>(n);
}

// ---- transport ----

namespace {
// A handle that passes reads and writes to its instrument and keeps the live counter up to date
// for its lifetime.
class SimHandle : public HidHandle {
public:
    SimHandle(std::shared_ptr<SimInstrument> instrument, std::shared_ptr<std::atomic<int>> live)
        : instrument_(std::move(instrument)), live_(std::move(live))
    {
        // The counter is shared, so it stays valid even if a handle outlives the transport that
        // created it.
        ++*live_;
    }
    ~SimHandle() override { --*live_; }
    int write(std::span<const std::uint8_t> data) override { return instrument_->handleWrite(data); }
    int read(std::span<std::uint8_t> data, int timeoutMs) override { return instrument_->handleRead(data, timeoutMs); }

private:
    std::shared_ptr<SimInstrument> instrument_;
    std::shared_ptr<std::atomic<int>> live_;
};
}  // namespace

std::string SimTransport::add(std::shared_ptr<SimInstrument> instrument, std::string path)
{
    std::lock_guard lock(mutex_);
    // The default path is "sim:" followed by the number of entries before this one, e.g. "sim:0"
    // for the first.
    if (path.empty())
        path = "sim:" + std::to_string(entries_.size());
    const std::uint16_t product = instrument->options().productId;
    // Simulated instruments always report kVendorId, with the product ID from their options.
    entries_.push_back({path, kVendorId, product, std::move(instrument), std::nullopt});
    return path;
}

void SimTransport::addForeign(std::uint16_t vendorId, std::uint16_t productId, std::string path)
{
    std::lock_guard lock(mutex_);
    // A foreign device has no instrument: it is listed under any vendor ID and opens to a dead
    // handle.
    entries_.push_back({std::move(path), vendorId, productId, nullptr, std::nullopt});
}

void SimTransport::remove(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // Removes every entry with that path; handles already open keep their instrument alive.
    std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
}

void SimTransport::setOpenFailure(const std::string& path, std::optional<OpenFailure> failure)
{
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_)
        if (e.path == path)
            e.openFailure = std::move(failure);
}

int SimTransport::openHandles() const
{
    std::lock_guard lock(mutex_);
    return *liveHandles_;
}

std::optional<std::vector<HidDeviceInfo>> SimTransport::enumerate(std::uint16_t vendorId)
{
    std::lock_guard lock(mutex_);
    if (enumFails_)
        return std::nullopt;
    std::vector<HidDeviceInfo> out;
    for (const Entry& e : entries_) {
        if (e.vendorId != vendorId)
            continue;
        // Unplugged instruments are left out, while foreign devices are always listed.
        if (e.instrument && !e.instrument->plugged())
            continue;
        HidDeviceInfo info{e.path, e.vendorId, e.productId, std::nullopt};
        // The serial number is given only when the options make it readable.
        if (e.instrument && e.instrument->options().serialReadable)
            info.serialNumber = e.instrument->options().serial;
        out.push_back(std::move(info));
    }
    return out;
}

std::unique_ptr<HidHandle> SimTransport::open(const std::string& path, OpenFailure* failure)
{
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
        if (e.path != path)
            continue;
        // Counts every attempt on a known path, failed ones included.
        ++openCount_;
        // A configured open failure takes precedence over the plugged state.
        if (e.openFailure) {
            if (failure)
                *failure = *e.openFailure;
            return nullptr;
        }
        if (!e.instrument) {
            // Foreign devices open but answer nothing useful; a handle that
            // fails every call stands for them.
            struct Dead : HidHandle {
                int write(std::span<const std::uint8_t>) override { return -1; }
                int read(std::span<std::uint8_t>, int) override { return -1; }
            };
            return std::make_unique<Dead>();
        }
        if (!e.instrument->plugged())
            break;
        return std::make_unique<SimHandle>(e.instrument, liveHandles_);
    }
    if (failure)
        *failure = OpenFailure{false, "устройство не найдено"};
    return nullptr;
}

}  // namespace limer
