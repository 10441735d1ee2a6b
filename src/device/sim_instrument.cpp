#include "device/sim_instrument.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iomanip>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "device/local_time.h"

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
    while (steady_clock::now() < deadline) {
    }
}

std::string Hex(const Report& r)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < r.size(); ++i)
        s << (i ? " " : "") << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(r[i]);
    return s.str();
}
}  // namespace

SimInstrument::SimInstrument() : SimInstrument(Options{}) {}

SimInstrument::SimInstrument(Options options)
    : options_(std::move(options)), firmware_(options_.openGuard, options_.closeGuard)
{}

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
    std::lock_guard lock(mutex_);
    firmware_.setText(firstParam, blockBytes, utf8);
}

std::string SimInstrument::text(std::uint16_t firstParam, std::size_t blockBytes) const
{
    std::lock_guard lock(mutex_);
    return firmware_.text(firstParam, blockBytes);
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
    unplugAfter_ = -1;
    unplugOnceAnswered_ = false;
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
    if (reports <= 0)
        plugged_ = false;
}

void SimInstrument::setAnswering(bool answering)
{
    std::lock_guard lock(mutex_);
    answering_ = answering;
}

void SimInstrument::answerLate(std::chrono::milliseconds after)
{
    std::lock_guard lock(mutex_);
    lateAfter_ = after;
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
    for (const JournalEntry& e : journal())
        out << (e.kind == JournalEntry::Kind::Received ? "> " : "< ") << Hex(e.bytes) << '\n';
}

Report SimInstrument::process(const Report& request)
{
    Report reply = firmware_.process(request, LocalNow());
    if (garbage_) {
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
    if (options_.latency.count() > 0)
        HoldFor(options_.latency);
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return -1;
    if (data.size() != kReportSize)
        return -1;
    Report request{};
    std::copy(data.begin(), data.end(), request.begin());
    journal_.push_back({JournalEntry::Kind::Received, request});
    if (unplugAfter_ > 0 && --unplugAfter_ == 0) {
        unplugAfter_ = -1;
        unplugOnceAnswered_ = true;  // this report is answered, nothing after it
    }
    const Report reply = process(request);
    if (answering_) {
        if (lateAfter_)
            late_ = Late{*std::exchange(lateAfter_, std::nullopt), {reply}};
        else if (late_)
            late_->replies.push_back(reply);
        else
            inputQueue_.push_back(reply);
    }
    if (unplugOnceAnswered_ && inputQueue_.empty() && !late_) {
        unplugOnceAnswered_ = false;
        plugged_ = false;
    }
    return shortWrites_ ? static_cast<int>(kReportSize) - 1 : static_cast<int>(kReportSize);
}

int SimInstrument::handleRead(std::span<std::uint8_t> data, int timeoutMs)
{
    if (timeoutMs > 0 && options_.latency.count() > 0)
        HoldFor(options_.latency);
    std::lock_guard lock(mutex_);
    // Once the instrument is gone the kernel fails every read; a reply that
    // was waiting is lost with it.
    if (!plugged_)
        return -1;
    if (late_ && inputQueue_.empty()) {
        late_->waitLeft -= milliseconds(timeoutMs);
        if (late_->waitLeft <= milliseconds::zero()) {
            inputQueue_.insert(inputQueue_.end(), late_->replies.begin(), late_->replies.end());
            late_.reset();
        }
    }
    if (inputQueue_.empty())
        return 0;
    const Report reply = inputQueue_.front();
    inputQueue_.erase(inputQueue_.begin());
    if (unplugOnceAnswered_ && inputQueue_.empty() && !late_) {
        unplugOnceAnswered_ = false;
        plugged_ = false;
    }
    journal_.push_back({JournalEntry::Kind::Sent, reply});
    const auto travels = AfterReportId(reply);
    std::size_t n = std::min(data.size(), travels.size());
    if (shortReplyBytes_ > 0)
        n = std::min(n, static_cast<std::size_t>(shortReplyBytes_));
    std::copy_n(travels.begin(), n, data.begin());
    return static_cast<int>(n);
}

// ---- transport ----

struct SimOpenPaths {
    std::mutex mutex;
    std::multiset<std::string> paths;
};

namespace {
class SimHandle : public HidHandle {
public:
    SimHandle(std::shared_ptr<SimInstrument> instrument, std::shared_ptr<SimOpenPaths> open, std::string path)
        : instrument_(std::move(instrument)), open_(std::move(open)), path_(std::move(path))
    {
        std::lock_guard lock(open_->mutex);
        open_->paths.insert(path_);
    }
    ~SimHandle() override
    {
        std::lock_guard lock(open_->mutex);
        open_->paths.erase(open_->paths.find(path_));
    }
    int write(std::span<const std::uint8_t> data) override { return instrument_->handleWrite(data); }
    int read(std::span<std::uint8_t> data, int timeoutMs) override { return instrument_->handleRead(data, timeoutMs); }

private:
    std::shared_ptr<SimInstrument> instrument_;
    std::shared_ptr<SimOpenPaths> open_;
    std::string path_;
};
}  // namespace

SimTransport::SimTransport() : openPaths_(std::make_shared<SimOpenPaths>()) {}
SimTransport::~SimTransport() = default;

std::string SimTransport::add(std::shared_ptr<SimInstrument> instrument, std::string path)
{
    std::lock_guard lock(mutex_);
    for (int n = 0; path.empty(); ++n) {
        const std::string candidate = "sim:" + std::to_string(n);
        std::lock_guard open(openPaths_->mutex);
        if (!openPaths_->paths.contains(candidate)
            && std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == candidate; }))
            path = candidate;
    }
    const std::uint16_t product = instrument->options().productId;
    entries_.push_back({path, kVendorId, product, std::move(instrument), std::nullopt});
    return path;
}

void SimTransport::addForeign(std::uint16_t vendorId, std::uint16_t productId, std::string path)
{
    std::lock_guard lock(mutex_);
    entries_.push_back({std::move(path), vendorId, productId, nullptr, std::nullopt});
}

void SimTransport::remove(const std::string& path)
{
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(openPaths_->mutex);
    return static_cast<int>(openPaths_->paths.size());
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
        if (e.instrument && !e.instrument->plugged())
            continue;
        HidDeviceInfo info{e.path, e.vendorId, e.productId, std::nullopt};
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
        ++openCount_;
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
        return std::make_unique<SimHandle>(e.instrument, openPaths_, path);
    }
    if (failure)
        *failure = OpenFailure{false, "устройство не найдено"};
    return nullptr;
}

}  // namespace limer
