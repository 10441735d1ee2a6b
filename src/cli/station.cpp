/*
 * Runs the provisioning station loop and writes its CSV record. RunStation repeatedly lists the
 * transport's instruments and takes the first one not yet handled. It optionally locks that
 * instrument, opens it into the shared DeviceLink, applies the profile and closes the handle. Then
 * it tallies the result, appends a record row, prints a line and calls the handled hook.
 * Instruments are remembered by path and serial until they vanish from the list, so one left
 * plugged in is not done twice.
 */
#include "cli/station.h"

#include <cstdio>
#include <ctime>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "cli/text.h"
#include "device/discovery.h"
#include "device/instrument_lock.h"
#include "device/local_time.h"

namespace limer::cli {

namespace {

// While it waits for an instrument, the station looks this often whether it
// is asked to stop.
constexpr std::chrono::milliseconds kStopCheckSlice{10};

std::string LocalTimestamp()
{
    const std::time_t t = std::time(nullptr);
    const std::tm tm = limer::LocalTime(t);
    char buffer[32];
    // The format gives 19 characters to the second with no zone, well within the 32-byte buffer.
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    return buffer;
}

enum class Result { Done, Failed, NoAccess, Skipped };

// These words fill the record's result column and the JSON and text lines; the final return is
// reached only by a value outside the enum.
const char* ResultWord(Result result)
{
    switch (result) {
    case Result::Done:
        return "done";
    case Result::Failed:
        return "failed";
    case Result::NoAccess:
        return "no access";
    case Result::Skipped:
        return "skipped";
    }
    return "failed";
}

// NoAccess results are counted as failed, so handled() covers every instrument taken.
struct Tally {
    int configured = 0, failed = 0, skipped = 0;
    int handled() const { return configured + failed + skipped; }
};

}  // namespace

// a"b,c becomes "a""b,c": the field is wrapped in quotes with each quote doubled, and a field
// without comma, quote, CR or LF goes out unchanged.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// reason must not be null: it is written on the failure paths.
std::unique_ptr<StationRecord> StationRecord::Open(const std::string& path, std::string* reason)
{
    auto file = AppendFile::Open(path, reason);
    if (!file)
        return nullptr;
    const std::optional<char> last = file->lastByte();
    // LF line ends on every system, so a record moved between them stays one file.
    const std::string start = !last ? std::string(kRecordHeader) + '\n' : *last != '\n' ? "\n" : "";
    // A file with no last byte gets the header, and one ending mid-row gets a newline; one already
    // ending in a newline needs nothing. A failed write returns nullptr with *reason set.
    if (!start.empty()) {
        *reason = file->append(start);
        if (!reason->empty())
            return nullptr;
    }
    return std::unique_ptr<StationRecord>(new StationRecord(std::move(file)));
}

std::string StationRecord::append(const std::vector<std::string>& fields)
{
    // The row is built whole and handed to one append call together with its newline.
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i)
        row += (i ? "," : "") + CsvField(fields[i]);
    return file_->append(row + '\n');
}

int RunStation(HidTransport& transport, DeviceLink& link, const Profile& profile, const std::string& sourceName,
               const StationOptions& options, const StationHooks& hooks, StationRecord* record,
               const std::function<bool()>& stopping, const LinePrinter& print, const LineSink& log)
{
    // Instruments handled and still plugged in, by path and serial.
    std::set<std::string> handled;
    Tally tally;
    bool waitingLogged = false;
    bool broken = false;  // a row or a line could not be written
    bool exhausted = false;

    // The stop request is looked at between instruments and while waiting, never during
    // ApplyProfile.
    while (!stopping()) {
        // With count 3, the loop ends right after the third instrument's row and line.
        if (options.count && tally.handled() >= *options.count)
            break;
        // A failed enumeration counts as no instruments, so the station just waits and polls
        // again.
        const std::vector<InstrumentEntry> list = ListInstruments(transport).value_or(std::vector<InstrumentEntry>{});
        std::set<std::string> present;
        const InstrumentEntry* next = nullptr;
        for (const InstrumentEntry& e : list) {
            // An unreadable serial shows as "?", so such instruments are told apart only by path.
            const std::string id = e.path + '\n' + SerialText(e.serialNumber);
            present.insert(id);
            // next is the first unhandled one in enumeration order; the loop still continues to
            // fill present.
            if (!next && !handled.contains(id))
                next = &e;
        }
        // An instrument that is unplugged drops out here, so plugging it back in makes it handled
        // again.
        std::erase_if(handled, [&](const std::string& id) { return !present.contains(id); });

        if (!next) {
            // exhausted is asked only when nothing new is present.
            if (hooks.exhausted && hooks.exhausted()) {
                exhausted = true;
                break;
            }
            // The absent message is logged once per waiting spell, and the flag is reset when an
            // instrument turns up.
            if (!waitingLogged)
                log(kAbsentMessage);
            waitingLogged = true;
            // Sleeping in 10 ms slices lets a stop end the wait early; poll 1000 means at most 100
            // slices.
            for (auto waited = std::chrono::milliseconds(0); waited < options.poll && !stopping();
                 waited += kStopCheckSlice)
                std::this_thread::sleep_for(kStopCheckSlice);
            continue;
        }
        waitingLogged = false;

        const InstrumentEntry entry = *next;
        const std::string serial = SerialText(entry.serialNumber);
        // Marked before any attempt, so a skipped or failed instrument is not retried while it
        // stays plugged in.
        handled.insert(entry.path + '\n' + serial);

        std::vector<std::string> lines;
        // Each message is kept for the JSON line and the record's last-message column while still
        // being logged.
        const LineSink collect = [&](const std::string& line) {
            lines.push_back(line);
            log(line);
        };
        const auto started = std::chrono::steady_clock::now();
        Result result = Result::Done;
        int status = kExitDone;
        std::string holder;
        std::optional<InstrumentLock> lock;
        if (options.lockInstruments)
            lock = InstrumentLock::Take(entry.path, &holder);
        OpenFailure failure;
        if (options.lockInstruments && !lock) {
            collect(InstrumentBusyLine(holder));
            result = Result::Skipped;
        } else if (auto handle = transport.open(entry.path, &failure)) {
            // The handle lives in the shared link only for this instrument, and closeHandle leaves
            // the link empty for the next.
            link.setHandle(std::move(handle));
            collect(FoundLine(entry.series));
            // The instrument in hand is finished whatever comes meanwhile.
            status = ApplyProfile(link, {entry.series, serial}, profile, sourceName, options.apply, collect);
            link.closeHandle();
            // Any status other than kExitDone counts as Failed.
            result = status == kExitDone ? Result::Done : Result::Failed;
        } else {
            collect(OpenFailureLine(failure));
            result = Result::NoAccess;
        }
        // The lock goes only after the handle is closed.
        lock.reset();
        // The time includes taking the lock and opening the instrument.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        switch (result) {
        case Result::Done:
            ++tally.configured;
            break;
        case Result::Skipped:
            ++tally.skipped;
            break;
        default:
            ++tally.failed;
        }

        std::ostringstream took;
        // One decimal: 12.04 seconds prints as "12.0".
        took << std::fixed << std::setprecision(1) << seconds;
        const std::string last = lines.empty() ? std::string{} : lines.back();
        // The row first: output that nobody reads any more (a closed pipe)
        // never costs a row.
        if (record) {
            const std::string reason = record->append({LocalTimestamp(), serial, std::to_string(entry.series),
                                                       entry.path, ResultWord(result), took.str(), last});
            if (!reason.empty()) {
                log("the record row of " + serial + " (" + ResultWord(result) + ") could not be written: " + reason
                    + "; the station stops");
                broken = true;
            }
        }
        std::string line;
        if (options.json) {
            // The status of a skipped instrument is kExitNoInstrument, since no profile ran to
            // give one.
            line = nlohmann::json{{"serial", serial},
                                  {"series", entry.series},
                                  {"path", entry.path},
                                  {"result", ResultWord(result)},
                                  {"status", result == Result::Skipped ? kExitNoInstrument : status},
                                  {"seconds", seconds},
                                  {"messages", lines}}
                       .dump();
        } else {
            line = serial + "  серия " + std::to_string(entry.series) + "  " + ResultWord(result) + "  " + took.str()
                   + " с";
        }
        if (!broken && !print(line + "\n")) {
            log("the station stops: its output cannot be written");
            broken = true;
        }
        // The hook runs even when the station is about to break, so the handled instrument is
        // still unplugged.
        if (hooks.handled)
            hooks.handled(entry.path);
        if (broken)
            break;
    }

    // The loop ends by stop, break, exhaustion or count; stopped is true only when it ended by
    // stopping().
    const bool stopped = !broken && !exhausted && !(options.count && tally.handled() >= *options.count);
    // For example, with count 5 and three configured, a stop gives kExitInterrupted but exhausted
    // simulation gives kExitFailed; any failed or skipped instrument gives kExitFailed regardless.
    int status = kExitDone;
    if (broken || tally.failed > 0 || tally.skipped > 0)
        status = kExitFailed;
    else if (options.count && tally.handled() < *options.count)
        status = stopped ? kExitInterrupted : kExitFailed;

    std::string summary = "station: " + std::to_string(tally.configured) + " configured, "
                          + std::to_string(tally.failed) + " failed, " + std::to_string(tally.skipped) + " skipped";
    if (options.count)
        summary += " (of " + std::to_string(*options.count) + " asked)";
    if (stopped) {
        const std::string by = StopRequestName();
        summary += by.empty() ? "; stopped" : "; stopped by " + by;
    }
    log(summary);
    // Once output is broken, no JSON summary is attempted.
    if (options.json && !broken) {
        nlohmann::json end = {{"configured", tally.configured},
                              {"failed", tally.failed},
                              {"skipped", tally.skipped},
                              {"stopped", stopped},
                              {"status", status}};
        if (options.count)
            end["asked"] = *options.count;
        print(nlohmann::json{{"summary", end}}.dump() + "\n");
    }
    return status;
}

}  // namespace limer::cli
