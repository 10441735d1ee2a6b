// limer-virtual-instrument: ЛИМЕР instruments with no instrument on the desk.
// Each serial number given becomes a HID device on the kernel's own HID
// stack (/dev/uhid) with the USB instrument's identity and reports, answered
// by the simulated firmware; limer-config and limerctl find and use it as
// they would an instrument on a USB cable.
#include <CLI/CLI.hpp>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <pwd.h>
#include <unistd.h>

#include "device/series.h"
#include "device/utf8.h"
#include "virtual/virtual_instrument.h"

namespace {

using limer::virt::VirtualInstrument;

constexpr int kExitBadCommandLine = 2;
constexpr int kExitNoAccess = 3;
constexpr int kExitFailed = 1;
// How long the kernel may take to make a device node (a slow virtual
// machine needs seconds).
constexpr std::chrono::seconds kNodeWait{20};
// How often the main loop looks at each instrument; the serving threads do the plugging, and this
// loop only prints it.
constexpr std::chrono::milliseconds kWatchSlice{20};

// Set by the SIGINT and SIGTERM handler; the watch loop reads it once per round.
std::atomic<bool> stopRequested{false};
void OnSignal(int) { stopRequested = true; }

// Lower-case two-digit hex bytes joined by single spaces, as the journal writes them: {0x0a, 0xff}
// gives "0a ff".
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        s << (i ? " " : "") << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(bytes[i]);
    return s.str();
}

// "NUMBER=VALUE", both decimal.
limer::virt::ParamSetting ParseParam(const std::string& text)
{
    const std::size_t eq = text.find('=');
    limer::virt::ParamSetting p{};
    // True only when the whole of s parses into the target's type: empty text, trailing characters
    // or an out-of-range value fail, so "35=-125" passes while "35=" and "35=1.5" are refused.
    auto whole = [](std::string_view s, auto& into) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), into);
        return !s.empty() && ec == std::errc{} && end == s.data() + s.size();
    };
    // A refusal is raised as a CLI validation error, so it takes the same exit path, status 2, as
    // any other bad option.
    if (eq == std::string::npos || !whole(std::string_view(text).substr(0, eq), p.number)
        || !whole(std::string_view(text).substr(eq + 1), p.value))
        throw CLI::ValidationError("--param", "wants NUMBER=VALUE, both decimal: " + text);
    return p;
}

// nullopt for bytes that are not UTF-8.
std::optional<std::u32string> Decoded(std::string_view utf8)
{
    // DecodeUtf8 moves i past each code point it reads; one invalid sequence rejects the whole
    // text.
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = limer::DecodeUtf8(utf8, i);
        if (!c)
            return std::nullopt;
        out += *c;
    }
    return out;
}

std::string ProductText(std::uint16_t productId)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04x:%04x", limer::kVendorId, productId);
    return buffer;
}

}  // namespace

int main(int argc, char* argv[])
{
    CLI::App app{
        "Plugs simulated ЛИМЕР instruments into this computer's kernel through /dev/uhid: "
        "limer-config and limerctl find them as USB instruments, and the simulated firmware "
        "answers every report. Runs until interrupted, or until every instrument is unplugged "
        "for good. Needs root (or write access to /dev/uhid) and the uhid kernel module.",
        "limer-virtual-instrument"};
    app.set_version_flag("--version", LIMER_VERSION);
    app.footer(
        "Each line on standard output says what happened:\n"
        "  plugged in: /dev/hidraw3  0483:9912  18000001  24   (path, product, serial, series)\n"
        "  unplugged: 18000001\n"
        "Exit status: 0 done, 1 the kernel refused an instrument, 2 bad command line,\n"
        "3 no access to /dev/uhid.");

    // The values here hold when an option is absent: -1 in replugAfterMs means "not given" and 0
    // in unplugAfter means never unplug.
    std::vector<std::string> serials;
    std::string product = "9912";
    std::vector<std::string> paramTexts;
    bool noReply = false;
    int replyDelayMs = 0;
    bool ignoreWrites = false;
    int unplugAfter = 0;
    int replugAfterMs = -1;
    std::string journalPath;
    std::string owner;
    app.add_option("SERIAL", serials,
                   "USB serial numbers, one instrument each (default 18000001); the first two characters "
                   "read as hexadecimal give the series: 17... is series 23, 18... series 24")
        ->type_name("");
    app.add_option("--product", product, "USB product ID, 9912 or 3257")
        ->check(CLI::IsMember({"9912", "3257"}))
        ->type_name("PRODUCT");
    app.add_option("--param", paramTexts,
                   "Start with parameter NUMBER at VALUE (raw, decimal), e.g. --param 35=-125 for a lower "
                   "temperature level of -12.5 °C; may be repeated")
        ->type_name("NUMBER=VALUE");
    app.add_flag("--no-reply", noReply, "Take requests in but never answer");
    app.add_option("--reply-delay", replyDelayMs,
                   "Answer each request MS milliseconds late (the programs wait 1000 ms for a reply)")
        ->check(CLI::NonNegativeNumber)
        ->type_name("MS");
    app.add_flag("--ignore-writes", ignoreWrites,
                 "Answer every request but keep every parameter, as an instrument whose write guards differ");
    app.add_option("--unplug-after", unplugAfter,
                   "Answer N reports, then unplug as the next one arrives, before answering it")
        ->check(CLI::PositiveNumber)
        ->type_name("N");
    // The option is kept so its count shows whether --replug-after was given at all, since 0 ms is
    // a valid value.
    auto* replug = app.add_option("--replug-after", replugAfterMs,
                                  "With --unplug-after: plug back in MS milliseconds later, as a new device (once)")
                       ->check(CLI::NonNegativeNumber)
                       ->type_name("MS");
    app.add_option("--journal", journalPath,
                   "Append every report to FILE: '> ' and the output report as the kernel handed it over "
                   "(report ID first), '< ' and the input report sent, each after the serial number")
        ->type_name("FILE");
    app.add_option("--user", owner,
                   "Give each instrument's device node to USER, as the udev rule gives a real instrument's to the "
                   "user at the seat (the rule looks for a USB device above the node, which a virtual one lacks)")
        ->type_name("USER");

    std::vector<limer::virt::ParamSetting> params;
    try {
        app.parse(argc, argv);
        for (const std::string& t : paramTexts)
            params.push_back(ParseParam(t));
        if (replug->count() && unplugAfter == 0)
            throw CLI::ValidationError("--replug-after", "only with --unplug-after");
        // The serial goes into the 64-byte uniq field of the uhid create request, which keeps one
        // byte for the end, hence 63 bytes at most.
        for (const std::string& s : serials)
            if (s.empty() || s.size() > 63 || !Decoded(s))
                throw CLI::ValidationError("SERIAL", "a serial number is 1 to 63 bytes of UTF-8: '" + s + "'");
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        // app.exit prints the help, version or error and returns 0 for --help and --version; any
        // other status becomes 2.
        return status == 0 ? 0 : kExitBadCommandLine;
    }
    if (serials.empty())
        serials.push_back("18000001");
    std::optional<std::pair<uid_t, gid_t>> ownerIds;
    if (!owner.empty()) {
        const passwd* pw = ::getpwnam(owner.c_str());
        if (!pw) {
            std::cerr << "limer-virtual-instrument: --user: no user " << owner << std::endl;
            return kExitBadCommandLine;
        }
        ownerIds = std::pair{pw->pw_uid, pw->pw_gid};
    }

    // Tried first, so that a machine without access is told in one line.
    if (const int fd = VirtualInstrument::OpenDevUhid(); fd >= 0) {
        ::close(fd);
    } else {
        // errno is saved at once because the output below may change it. ENOENT means the node
        // itself is missing; any other error is taken as a permission problem.
        const int err = errno;
        std::cerr << "limer-virtual-instrument: no access to /dev/uhid: " << std::strerror(err)
                  << (err == ENOENT ? " (load the uhid module: modprobe uhid)" : " (start it as root)") << std::endl;
        return kExitNoAccess;
    }

    std::ofstream journal;
    if (!journalPath.empty()) {
        journal.open(journalPath, std::ios::app);
        if (!journal) {
            std::cerr << "limer-virtual-instrument: " << journalPath << ": " << std::strerror(errno) << std::endl;
            return kExitBadCommandLine;
        }
    }
    // Every instrument's serving thread calls its journal sink, so this mutex keeps lines from
    // different instruments whole in the shared file.
    std::mutex journalMutex;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Ignored so that writing to a closed pipe, such as standard output whose reader has exited,
    // returns an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    // What the loop last printed for an instrument: the plug count it announced and whether it
    // said "plugged in". These are compared with the live state to find changes.
    struct Watched {
        std::unique_ptr<VirtualInstrument> instrument;
        int plugCount = 0;
        bool plugged = false;
    };
    std::vector<Watched> watched;
    for (const std::string& serial : serials) {
        VirtualInstrument::Options o;
        o.serial = serial;
        o.productId = product == "3257" ? limer::kProductIdB : limer::kProductIdA;
        if (ignoreWrites)
            o.openGuard = ~o.openGuard;
        o.answering = !noReply;
        o.replyDelay = std::chrono::milliseconds(replyDelayMs);
        if (unplugAfter > 0)
            o.unplugAfter = unplugAfter;
        if (replugAfterMs >= 0)
            o.replugAfter = std::chrono::milliseconds(replugAfterMs);
        o.params = params;
        auto instrument = std::make_unique<VirtualInstrument>(o);
        if (journal.is_open())
            instrument->setJournalSink([&journal, &journalMutex, serial](const limer::virt::Traffic& t) {
                std::lock_guard lock(journalMutex);
                journal << serial << (t.kind == limer::virt::Traffic::Kind::Received ? " > " : " < ") << Hex(t.bytes)
                        << std::endl;
            });
        std::string error;
        // A refused instrument ends the run with status 1; those already started are unplugged as
        // watched is destroyed on return.
        if (!instrument->start(&error)) {
            std::cerr << "limer-virtual-instrument: the kernel did not take instrument " << serial << ": " << error
                      << std::endl;
            return kExitFailed;
        }
        watched.push_back({std::move(instrument), 0, false});
    }

    // Says each plug and unplug as the serving threads carry them out.
    auto report = [&ownerIds, &owner](Watched& w) {
        const int count = w.instrument->plugCount();
        const bool plugged = w.instrument->plugged();
        const std::string& serial = w.instrument->options().serial;
        if (w.plugged && (!plugged || count != w.plugCount)) {
            std::cout << "unplugged: " << serial << std::endl;
            w.plugged = false;
        }
        if (plugged && count != w.plugCount) {
            // Waits on this thread up to kNodeWait for the hidraw node, and no other instrument is
            // checked meanwhile. The line is printed even when no node appeared.
            const auto node = w.instrument->waitForNode(kNodeWait);
            if (node && ownerIds && ::chown(node->c_str(), ownerIds->first, ownerIds->second) != 0)
                std::cerr << "limer-virtual-instrument: " << *node << " cannot be given to " << owner << ": "
                          << std::strerror(errno) << std::endl;
            std::cout << "plugged in: " << node.value_or("(no device node)") << "  "
                      << ProductText(w.instrument->options().productId) << "  " << serial << "  "
                      << limer::SeriesFromSerial(Decoded(serial).value_or(U"")) << std::endl;
            w.plugCount = count;
            w.plugged = true;
        }
    };
    while (!stopRequested) {
        bool anyLeft = false;
        for (Watched& w : watched) {
            report(w);
            // The loop goes on while at least one instrument is plugged in or has a replug
            // scheduled.
            anyLeft = anyLeft || !w.instrument->goneForGood();
        }
        if (!anyLeft)
            break;
        std::this_thread::sleep_for(kWatchSlice);
    }
    // On a signal or when all are gone, each is unplugged through its serving thread, and one last
    // report prints any "unplugged" line still owed.
    for (Watched& w : watched) {
        w.instrument->unplug();
        report(w);
    }
    return 0;
}
