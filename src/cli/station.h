// The provisioning station: applies one profile to each instrument as it is
// plugged in, one line and one record row per instrument, and a summary at
// every end.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/operations.h"
#include "cli/platform.h"
#include "cli/profile.h"
#include "device/link.h"
#include "device/transport.h"

namespace limer::cli {

struct StationOptions {
    std::optional<int> count;  // stop after this many instruments
    std::chrono::milliseconds poll{1000};
    bool json = false;  // one JSON object per instrument instead of a text line
    bool lockInstruments = false;  // take each instrument's lock before opening it
    ApplyOptions apply;
};

struct StationHooks {
    // Called after an instrument has been handled (the simulation unplugs it
    // and plugs the next).
    std::function<void(const std::string& path)> handled;
    // True when no further instrument can come (the simulation has no more).
    std::function<bool()> exhausted;
};

// The record's header line.
inline constexpr const char* kRecordHeader = "time,serial,series,path,result,seconds,message";

// The station's record: a CSV file appended to, one whole row at a time,
// each row on the disk before the next instrument is taken.
class StationRecord {
public:
    // Opens the file, creating it if absent, before any instrument is
    // touched: a new file gets the header line, and a last row cut short
    // (a disk that was full) is ended with a newline, so that the next row
    // stands on a line of its own. nullptr and *reason when it cannot be.
    static std::unique_ptr<StationRecord> Open(const std::string& path, std::string* reason);
    // Empty on success, else the system's reason.
    std::string append(const std::vector<std::string>& fields);

private:
    explicit StationRecord(std::unique_ptr<AppendFile> file) : file_(std::move(file)) {}
    std::unique_ptr<AppendFile> file_;
};

// Writes a line to standard output; false when it could not be written.
using LinePrinter = std::function<bool(const std::string& line)>;

// Runs until stopping() says so, count instruments are handled or the hooks
// say no more can come; the instrument in hand is always finished first.
// Instruments that stay plugged in are handled once. A record row or an
// output line that cannot be written stops it at once. The summary
// (configured, failed, skipped) goes to log, and with json also to print.
// Returns kExitDone when every instrument asked for (or, without a count,
// every one handled) was configured, kExitInterrupted when a stop came
// before the count was reached with none failed, else kExitFailed.
int RunStation(HidTransport& transport, DeviceLink& link, const Profile& profile, const std::string& sourceName,
               const StationOptions& options, const StationHooks& hooks, StationRecord* record,
               const std::function<bool()>& stopping, const LinePrinter& print, const LineSink& log);

// A CSV field, quoted when it must be.
std::string CsvField(const std::string& text);

}  // namespace limer::cli
