#include "cli/station.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "cli/text.h"
#include "device/discovery.h"
#include "device/local_time.h"
#include "device/utf8_path.h"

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
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    return buffer;
}

const char* ResultWord(int status)
{
    switch (status) {
    case kExitDone:
        return "done";
    case kExitNoInstrument:
        return "no access";
    default:
        return "failed";
    }
}

void AppendRecord(const std::string& path, const std::vector<std::string>& fields)
{
    if (path.empty())
        return;
    std::ifstream probe(Utf8Path(path), std::ios::binary);
    const bool fresh = !probe || probe.peek() == std::ifstream::traits_type::eof();
    probe.close();
    // LF line ends on every system, so a record moved between them stays one file.
    std::ofstream record(Utf8Path(path), std::ios::binary | std::ios::app);
    if (fresh)
        record << kRecordHeader << '\n';
    for (std::size_t i = 0; i < fields.size(); ++i)
        record << (i ? "," : "") << CsvField(fields[i]);
    record << '\n';
}

}  // namespace

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

int RunStation(HidTransport& transport, DeviceLink& link, const Profile& profile, const std::string& sourceName,
               const StationOptions& options, const StationHooks& hooks, const std::atomic<bool>& stop,
               std::ostream& out, const LineSink& log)
{
    // Instruments handled and still plugged in, by path and serial.
    std::set<std::string> handled;
    int count = 0;
    bool allDone = true;
    bool waitingLogged = false;

    while (!stop) {
        if (options.count && count >= *options.count)
            break;
        const std::vector<InstrumentEntry> list = ListInstruments(transport).value_or(std::vector<InstrumentEntry>{});
        std::set<std::string> present;
        const InstrumentEntry* next = nullptr;
        for (const InstrumentEntry& e : list) {
            const std::string id = e.path + '\n' + SerialText(e.serialNumber);
            present.insert(id);
            if (!next && !handled.contains(id))
                next = &e;
        }
        std::erase_if(handled, [&](const std::string& id) { return !present.contains(id); });

        if (!next) {
            if (hooks.exhausted && hooks.exhausted())
                break;
            if (!waitingLogged)
                log(kAbsentMessage);
            waitingLogged = true;
            for (auto waited = std::chrono::milliseconds(0); waited < options.poll && !stop; waited += kStopCheckSlice)
                std::this_thread::sleep_for(kStopCheckSlice);
            continue;
        }
        waitingLogged = false;

        const InstrumentEntry entry = *next;
        const std::string serial = SerialText(entry.serialNumber);
        handled.insert(entry.path + '\n' + serial);
        ++count;

        std::vector<std::string> lines;
        const LineSink collect = [&](const std::string& line) {
            lines.push_back(line);
            log(line);
        };
        const auto started = std::chrono::steady_clock::now();
        int status = kExitDone;
        OpenFailure failure;
        if (auto handle = transport.open(entry.path, &failure)) {
            link.setHandle(std::move(handle));
            collect(FoundLine(entry.series));
            status = ApplyProfile(link, entry.series, profile, sourceName, collect);
            link.closeHandle();
        } else {
            collect(OpenFailureLine(failure));
            status = kExitNoInstrument;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (status != kExitDone)
            allDone = false;

        std::ostringstream took;
        took << std::fixed << std::setprecision(1) << seconds;
        const std::string last = lines.empty() ? std::string{} : lines.back();
        if (options.json) {
            nlohmann::json j = {
                {"serial", serial}, {"series", entry.series}, {"path", entry.path}, {"result", ResultWord(status)},
                {"status", status}, {"seconds", seconds},     {"messages", lines}};
            out << j.dump() << std::endl;
        } else {
            out << serial << "  серия " << entry.series << "  " << ResultWord(status) << "  " << took.str() << " с"
                << std::endl;
        }
        AppendRecord(options.recordPath, {LocalTimestamp(), serial, std::to_string(entry.series), entry.path,
                                          ResultWord(status), took.str(), last});
        if (hooks.handled)
            hooks.handled(entry.path);
    }
    return allDone ? kExitDone : kExitFailed;
}

}  // namespace limer::cli
