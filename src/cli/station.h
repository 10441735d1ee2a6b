// The provisioning station: applies one profile to each instrument as it is
// plugged in, one line and one record per instrument.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/operations.h"
#include "cli/profile.h"
#include "device/link.h"
#include "device/transport.h"

namespace limer::cli {

struct StationOptions {
    std::optional<int> count;  // stop after this many instruments
    std::string recordPath;  // CSV record, appended; empty: none
    std::chrono::milliseconds poll{1000};
    bool json = false;  // one JSON object per instrument instead of a text line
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

// Runs until stop is set, count instruments are handled or the hooks say no
// more can come. Instruments that stay plugged in are handled once. Returns
// kExitDone when every instrument was done, kExitFailed when any was not.
int RunStation(HidTransport& transport, DeviceLink& link, const Profile& profile, const std::string& sourceName,
               const StationOptions& options, const StationHooks& hooks, const std::atomic<bool>& stop,
               std::ostream& out, const LineSink& log);

// A CSV field, quoted when it must be.
std::string CsvField(const std::string& text);

}  // namespace limer::cli
