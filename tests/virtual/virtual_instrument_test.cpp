// The virtual instrument against a stand-in for the kernel: each /dev/uhid
// it opens is one end of a socket pair whose other end the test reads and
// writes as the kernel would. What the real kernel makes of it is the
// kernel stage's (scripts/test-kernel.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "device/params.h"
#include "device/report.h"
#include "device/sim_firmware.h"
#include "virtual/virtual_instrument.h"

namespace limer::virt {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The kernel's ends of every /dev/uhid the instrument opened, in order.
class FakeKernel {
public:
    // Closes only the ends this fake kept; the other end of each pair went to the instrument,
    // which closes it itself.
    ~FakeKernel()
    {
        for (int fd : ends_)
            ::close(fd);
    }
    // The returned opener captures this, so the FakeKernel must outlive the instrument it is given
    // to; the fixture and the identity test declare the kernel first so that it is destroyed last.
    VirtualInstrument::Opener opener()
    {
        return [this]() -> int {
            // Fails the way an open of /dev/uhid would, with errno set, so the instrument's start
            // can report the system's message for it.
            if (refuse_) {
                errno = refuse_;
                return -1;
            }
            int pair[2];
            // SOCK_SEQPACKET keeps message boundaries, so each read returns exactly one uhid_event
            // written by one write, as /dev/uhid does.
            if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
                return -1;
            // The opener can run on the instrument's side during a replug while the test thread
            // polls opened() or end(), so every access to ends_ takes the lock.
            std::lock_guard lock(mutex_);
            ends_.push_back(pair[0]);
            // The instrument owns the returned end; a failed socketpair returns -1 with the errno
            // socketpair set.
            return pair[1];
        };
    }
    void refuseWith(int error) { refuse_ = error; }
    int opened() const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(ends_.size());
    }
    int end(std::size_t i) const
    {
        std::lock_guard lock(mutex_);
        // at() throws if the instrument has not yet opened that many devices, so a replug that
        // never happened fails the test instead of reading past the vector.
        return ends_.at(i);
    }

    // The next event from the instrument on end i; nullopt when none came
    // within the time, or the instrument closed its end.
    static std::optional<uhid_event> next(int fd, std::chrono::milliseconds within = 5s)
    {
        pollfd p{fd, POLLIN, 0};
        // A timeout or poll error yields nullopt; once the instrument closes its end, poll reports
        // readable and read returns 0, which also yields nullopt.
        if (::poll(&p, 1, static_cast<int>(within.count())) <= 0)
            return std::nullopt;
        uhid_event ev{};
        const ssize_t n = ::read(fd, &ev, sizeof ev);
        if (n <= 0)
            return std::nullopt;
        return ev;
    }
    static void output(int fd, const Bytes& data, std::uint8_t rtype = UHID_OUTPUT_REPORT)
    {
        uhid_event ev{};
        ev.type = UHID_OUTPUT;
        // The caller must keep data within u.output.data; the size field tells the instrument how
        // many of those bytes count.
        std::memcpy(ev.u.output.data, data.data(), data.size());
        ev.u.output.size = static_cast<std::uint16_t>(data.size());
        ev.u.output.rtype = rtype;
        // A short or failed write is a fatal assertion, but it only returns from this helper; the
        // calling test carries on.
        ASSERT_EQ(::write(fd, &ev, sizeof ev), static_cast<ssize_t>(sizeof ev));
    }
    // The input report the instrument sent for the last output; nullopt if none.
    static std::optional<Bytes> input(int fd, std::chrono::milliseconds within = 5s)
    {
        const auto ev = next(fd, within);
        if (!ev)
            return std::nullopt;
        // A reply must be UHID_INPUT2; another event type fails the expectation, yet its bytes are
        // still returned.
        EXPECT_EQ(ev->type, static_cast<std::uint32_t>(UHID_INPUT2));
        return Bytes(ev->u.input2.data, ev->u.input2.data + ev->u.input2.size);
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> ends_;
    int refuse_ = 0;
};

// A request as the kernel hands it over: report ID 0, then the nine bytes.
Bytes FromKernel(const Report& request) { return Bytes(request.begin(), request.end()); }

Report ReadParamRequest(std::uint16_t param)
{
    // Value-initialised, so any byte BuildReadParam does not set is 0.
    Report r{};
    BuildReadParam(r, param);
    return r;
}

// Members are destroyed in reverse order, so the instrument goes before the kernel whose opener it
// holds.
struct Plugged : ::testing::Test {
    FakeKernel kernel;
    std::unique_ptr<VirtualInstrument> instrument;
    int fd = -1;

    // Must run before a test touches fd: it starts the instrument, takes the first end opened, and
    // consumes the UHID_CREATE2 that has to come first on it.
    void plugIn(VirtualInstrument::Options options = {})
    {
        instrument = std::make_unique<VirtualInstrument>(options, kernel.opener());
        std::string error;
        ASSERT_TRUE(instrument->start(&error)) << error;
        fd = kernel.end(0);
        const auto create = FakeKernel::next(fd);
        ASSERT_TRUE(create);
        ASSERT_EQ(create->type, static_cast<std::uint32_t>(UHID_CREATE2));
    }
};

// What the descriptor declares: the size in bits of the input and output
// reports, and whether any report ID is declared.
struct DescriptorFacts {
    int inputBits = 0;
    int outputBits = 0;
    bool reportIds = false;
};

// Walks HID short items: the low two prefix bits give the data length (0, 1, 2, or 3 meaning 4),
// and masking with 0xFC leaves tag and type. For example, 75 08 sets size 8, 95 09 sets count 9,
// and 81 02 then adds 8 × 9 = 72 input bits.
DescriptorFacts Walk(const Bytes& d)
{
    DescriptorFacts facts;
    // Report Size and Report Count persist across items, so each Input or Output main item uses
    // the latest values set before it.
    int size = 0;
    int count = 0;
    for (std::size_t i = 0; i < d.size();) {
        const std::uint8_t prefix = d[i];
        const std::size_t len = (prefix & 3) == 3 ? 4 : (prefix & 3);
        std::uint32_t value = 0;
        // Little-endian data bytes; the bound on i stops a truncated last item from reading past
        // the end of the descriptor.
        for (std::size_t k = 0; k < len && i + 1 + k < d.size(); ++k)
            value |= static_cast<std::uint32_t>(d[i + 1 + k]) << (8 * k);
        switch (prefix & 0xFC) {
        case 0x74:  // Report Size
            size = static_cast<int>(value);
            break;
        case 0x94:  // Report Count
            count = static_cast<int>(value);
            break;
        case 0x84:  // Report ID
            facts.reportIds = true;
            break;
        case 0x80:  // Input
            facts.inputBits += size * count;
            break;
        case 0x90:  // Output
            facts.outputBits += size * count;
            break;
        default:
            break;
        }
        i += 1 + len;
    }
    return facts;
}

TEST_F(Plugged, PresentsTheUsbInstrumentsIdentityAndReports)
{
    struct Case {
        const char* serial;
        std::uint16_t product;
    };
    // Each case builds its own kernel and instrument, so the fixture's plugIn is not used here.
    const Case cases[] = {{"18000001", kProductIdA}, {"17000002", kProductIdB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        FakeKernel own;
        VirtualInstrument::Options o;
        o.serial = c.serial;
        o.productId = c.product;
        VirtualInstrument made(o, own.opener());
        std::string error;
        ASSERT_TRUE(made.start(&error)) << error;
        const auto ev = FakeKernel::next(own.end(0));
        ASSERT_TRUE(ev);
        ASSERT_EQ(ev->type, static_cast<std::uint32_t>(UHID_CREATE2));
        const auto& req = ev->u.create2;
        EXPECT_EQ(req.bus, BUS_USB);
        EXPECT_EQ(req.vendor, 0x0483u);
        EXPECT_EQ(req.product, c.product);
        EXPECT_STREQ(reinterpret_cast<const char*>(req.uniq), c.serial);
        EXPECT_EQ(reinterpret_cast<const char*>(req.phys), made.phys());
        const DescriptorFacts facts = Walk(Bytes(req.rd_data, req.rd_data + req.rd_size));
        // Nine bytes in each direction: the 10-byte reports without their report-ID byte.
        EXPECT_EQ(facts.inputBits, 9 * 8);
        EXPECT_EQ(facts.outputBits, 9 * 8);
        EXPECT_FALSE(facts.reportIds) << "the 10-byte reports carry report ID 0: no numbered reports";
    }
}

TEST_F(Plugged, AnswersEachRequestWithTheSimulatedFirmwaresReplyLessItsReportId)
{
    VirtualInstrument::Options o;
    // These values are applied before the first request, and the firmware below is set to the same
    // values, so both are in the same state.
    o.params = {{paramTLimitMin, -125}, {paramLogInterval, 12}};
    plugIn(o);
    // The firmware of --simulate, in the same state, answers alike.
    SimFirmware same(kDefaultWriteOpenGuard, kDefaultWriteCloseGuard);
    for (const ParamSetting& p : o.params)
        same.setParam(p.number, p.value);

    // paramPort and paramNetName were never set, so they compare the defaults as well.
    for (std::uint16_t param : {paramTLimitMin, paramLogInterval, paramPort, paramNetName}) {
        SCOPED_TRACE(param);
        const Report request = ReadParamRequest(param);
        FakeKernel::output(fd, FromKernel(request));
        const auto reply = FakeKernel::input(fd);
        ASSERT_TRUE(reply);
        const Report expected = same.process(request, LocalNow());
        // The simulated reply starts with report ID 0; the instrument's input report leaves it
        // out, so only the nine bytes after it are compared.
        EXPECT_EQ(*reply, Bytes(expected.begin() + 1, expected.end()));
    }
    // Four requests were answered; any fifth input within 100ms would be an extra reply.
    EXPECT_FALSE(FakeKernel::input(fd, 100ms)) << "one reply per request";

    const auto received = instrument->received();
    ASSERT_EQ(received.size(), 4u);
    // The journal keeps requests as the kernel delivered them, report-ID byte included.
    EXPECT_EQ(received[0], FromKernel(ReadParamRequest(paramTLimitMin)));
}

TEST_F(Plugged, WritesGoThroughTheFirmwaresGuards)
{
    plugIn();
    Report r{};
    // All three requests are written before any reply is read; each is answered once, and only the
    // final parameter value is checked.
    BuildWriteOpen(r, kDefaultWriteOpenGuard);
    FakeKernel::output(fd, FromKernel(r));
    BuildWriteParam(r, paramTLimitMax, 355);
    FakeKernel::output(fd, FromKernel(r));
    BuildWriteClose(r, kDefaultWriteCloseGuard);
    FakeKernel::output(fd, FromKernel(r));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(FakeKernel::input(fd));
    EXPECT_EQ(instrument->param(paramTLimitMax), 355);
}

TEST_F(Plugged, ReportsOfAnotherShapeAreJournaledButNeverAnswered)
{
    plugIn();
    const Report good = ReadParamRequest(paramPort);
    Bytes idOne = FromKernel(good);
    // Same ten bytes, with only the report-ID byte changed to 1.
    idOne[0] = 1;
    Bytes eleven = FromKernel(good);
    eleven.push_back(0);
    const struct {
        const char* name;
        Bytes bytes;
        std::uint8_t rtype;
    } cases[] = {
        {"nine bytes without the report ID", Bytes(good.begin() + 1, good.end()), UHID_OUTPUT_REPORT},
        {"report ID 1", idOne, UHID_OUTPUT_REPORT},
        {"eleven bytes", eleven, UHID_OUTPUT_REPORT},
        {"a feature report", FromKernel(good), UHID_FEATURE_REPORT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKernel::output(fd, c.bytes, c.rtype);
        // 200ms of silence per case counts as not answered.
        EXPECT_FALSE(FakeKernel::input(fd, 200ms));
    }
    FakeKernel::output(fd, FromKernel(good));
    EXPECT_TRUE(FakeKernel::input(fd)) << "a well-formed report after them is answered";
    // Five reports were sent: three malformed output reports, the feature report, and the good
    // one; only the four output reports are journaled.
    EXPECT_EQ(instrument->received().size(), 4u) << "the feature report is no output report";
}

TEST_F(Plugged, FeatureReportRequestsFailAsAUsbStallDoes)
{
    plugIn();
    const struct {
        std::uint32_t type;
        std::uint32_t reply;
    } cases[] = {{UHID_GET_REPORT, UHID_GET_REPORT_REPLY}, {UHID_SET_REPORT, UHID_SET_REPORT_REPLY}};
    // Incremented before use, so the two requests carry ids 41 and 42, and each reply must echo
    // its own.
    std::uint32_t id = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        uhid_event ev{};
        ev.type = c.type;
        ev.u.get_report.id = ++id;  // id leads both requests
        ASSERT_EQ(::write(fd, &ev, sizeof ev), static_cast<ssize_t>(sizeof ev));
        const auto answer = FakeKernel::next(fd);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->type, c.reply);
        EXPECT_EQ(answer->u.get_report_reply.id, id);
        EXPECT_EQ(answer->u.get_report_reply.err, EIO);
    }
}

TEST_F(Plugged, RepliesWithheldDelayedOrCutShort)
{
    plugIn();
    const Bytes request = FromKernel(ReadParamRequest(paramPort));

    instrument->setAnswering(false);
    FakeKernel::output(fd, request);
    // The withheld request is dropped rather than queued; otherwise its reply would turn up in the
    // 300ms window after the next request.
    EXPECT_FALSE(FakeKernel::input(fd, 300ms));
    instrument->setAnswering(true);

    instrument->setReplyDelay(400ms);
    const auto sent = std::chrono::steady_clock::now();
    FakeKernel::output(fd, request);
    EXPECT_FALSE(FakeKernel::input(fd, 300ms)) << "not before its time";
    // After 300ms of silence, this waits up to 5s, so arrival at or after 400ms from sending is
    // what gets checked.
    ASSERT_TRUE(FakeKernel::input(fd));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 400ms);
    instrument->setReplyDelay(0ms);

    instrument->holdReplies();
    FakeKernel::output(fd, request);
    FakeKernel::output(fd, FromKernel(ReadParamRequest(paramTLimitMax)));
    // Neither of the two requests is answered while replies are held.
    EXPECT_FALSE(FakeKernel::input(fd, 300ms)) << "held";
    instrument->releaseReplies(0ms);
    const auto first = FakeKernel::input(fd);
    const auto second = FakeKernel::input(fd);
    ASSERT_TRUE(first && second);
    // `<<` binds tighter than `|`, so this reads bytes 1 and 2 as a little-endian value, the 8888
    // the port request answers with.
    EXPECT_EQ(first->at(1) | first->at(2) << 8, 8888) << "in the order asked: the port first";
    EXPECT_NE(*first, *second);

    // From here on, replies are cut to their first five bytes.
    instrument->setShortReplies(5);
    FakeKernel::output(fd, request);
    const auto shortReply = FakeKernel::input(fd);
    ASSERT_TRUE(shortReply);
    EXPECT_EQ(shortReply->size(), 5u);
}

TEST_F(Plugged, UnplugsAfterNReportsAndComesBackOnceAsANewDevice)
{
    VirtualInstrument::Options o;
    // Two reports are answered; the third makes the instrument unplug, and it comes back 200ms
    // later.
    o.unplugAfter = 2;
    o.replugAfter = 200ms;
    plugIn(o);
    const Bytes request = FromKernel(ReadParamRequest(paramPort));
    for (int i = 0; i < 2; ++i) {
        FakeKernel::output(fd, request);
        ASSERT_TRUE(FakeKernel::input(fd));
    }
    const std::string firstPhys = instrument->phys();
    FakeKernel::output(fd, request);
    const auto destroy = FakeKernel::next(fd);
    ASSERT_TRUE(destroy);
    EXPECT_EQ(destroy->type, static_cast<std::uint32_t>(UHID_DESTROY)) << "pulled out without answering";
    // The end must now read as closed: no further event and an end-of-stream read, both giving
    // nullopt.
    EXPECT_FALSE(FakeKernel::next(fd, 100ms)) << "and its /dev/uhid closed";
    EXPECT_FALSE(instrument->plugged());
    EXPECT_FALSE(instrument->goneForGood()) << "it is to come back";

    // Waits up to 500 × 10ms = 5s for the second open, made by the instrument on its own.
    for (int waited = 0; kernel.opened() < 2 && waited < 500; ++waited)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(kernel.opened(), 2);
    const int again = kernel.end(1);
    const auto create = FakeKernel::next(again);
    ASSERT_TRUE(create);
    EXPECT_EQ(create->type, static_cast<std::uint32_t>(UHID_CREATE2));
    // Every plug gets a new phys, so the replugged device is not the same device.
    EXPECT_NE(reinterpret_cast<const char*>(create->u.create2.phys), firstPhys);
    EXPECT_EQ(instrument->plugCount(), 2);

    // Five is more than unplugAfter; surviving them shows the count is not applied again after the
    // replug.
    for (int i = 0; i < 5; ++i) {
        FakeKernel::output(again, request);
        ASSERT_TRUE(FakeKernel::input(again)) << "the count is not run again, report " << i;
    }
}

TEST_F(Plugged, UnpluggedForGoodWithoutAReplug)
{
    VirtualInstrument::Options o;
    // With 0 the first report unplugs it, and with no replugAfter set it never returns.
    o.unplugAfter = 0;
    plugIn(o);
    FakeKernel::output(fd, FromKernel(ReadParamRequest(paramPort)));
    const auto destroy = FakeKernel::next(fd);
    ASSERT_TRUE(destroy);
    EXPECT_EQ(destroy->type, static_cast<std::uint32_t>(UHID_DESTROY));
    EXPECT_TRUE(instrument->goneForGood());
    std::this_thread::sleep_for(100ms);
    // Still one open after 100ms: no replug was attempted.
    EXPECT_EQ(kernel.opened(), 1);
}

TEST_F(Plugged, UnplugAndPlugByHand)
{
    plugIn();
    instrument->unplug();
    const auto destroy = FakeKernel::next(fd);
    ASSERT_TRUE(destroy);
    EXPECT_EQ(destroy->type, static_cast<std::uint32_t>(UHID_DESTROY));
    EXPECT_FALSE(instrument->plugged());
    // A manual plug opens /dev/uhid again, so the new device arrives on end 1.
    ASSERT_TRUE(instrument->plug());
    EXPECT_TRUE(instrument->plugged());
    const auto create = FakeKernel::next(kernel.end(1));
    ASSERT_TRUE(create);
    EXPECT_EQ(create->type, static_cast<std::uint32_t>(UHID_CREATE2));
}

TEST(VirtualInstrumentAccess, NoUhidIsSaidInTheSystemsWords)
{
    FakeKernel kernel;
    kernel.refuseWith(EACCES);
    // No fixture here: the instrument is built directly on a kernel that refuses every open with
    // EACCES.
    VirtualInstrument instrument({}, kernel.opener());
    std::string error;
    EXPECT_FALSE(instrument.start(&error));
    EXPECT_EQ(error, std::strerror(EACCES));
    EXPECT_FALSE(instrument.plugged());
}

}  // namespace
}  // namespace limer::virt
