// limerctl's operations on one opened instrument. Each runs the page logic
// the window runs for the same button and hands its lines to the output, so
// the words are the window's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "cli/exit_status.h"
#include "cli/output.h"
#include "cli/profile.h"
#include "device/link.h"
#include "pages/logger.h"
#include "pages/op_result.h"

namespace limer::cli {

// Whether instruments of the series have Wi-Fi.
bool HasWiFi(std::uint16_t series);
// The line for a Wi-Fi section asked of an instrument without Wi-Fi.
std::string NoWiFiLine(std::uint16_t series);

// The exit status for how a page operation ended.
int ExitStatusOf(pages::Outcome outcome);

struct ReadResult {
    int status = kExitDone;
    Profile profile;
};

// Reads the sections of the instrument into a profile, with the window's
// plausibility rules and bounded re-reads, and no waiting in between.
// When stopping() says so before a section, the read ends with
// kExitInterrupted.
ReadResult ReadInstrument(DeviceLink& link, std::uint16_t series, const std::set<Section>& sections,
                          const LineSink& log, const std::function<bool()>& stopping = {});

// The instrument a profile is checked against or applied to.
struct Target {
    std::uint16_t series = 0;
    std::string serial;  // as SerialText gives it
};

struct ApplyOptions {
    // [calibration] and [instrument] may go to an instrument whose serial
    // is not the profile's.
    bool copyCalibration = false;
    // Asked before each save; when it says stop, nothing further starts.
    std::function<bool()> stopping;
};

// Runs every check of the profile's sections, as the window's saves would,
// sending nothing. The target, when known, is checked against the sections
// too. kExitDone, or the status of the first refusal (its line already logged).
int CheckProfile(const Profile& profile, const std::string& sourceName, const std::optional<Target>& target,
                 const ApplyOptions& options, const LineSink& log);

// CheckProfile, then the window's save of each section in turn; stops at
// the first that does not end done, and before a save when asked to stop
// (kExitInterrupted). The data logger section sets the instrument's clock
// to the computer's at the moment of its save.
int ApplyProfile(DeviceLink& link, const Target& target, const Profile& profile, const std::string& sourceName,
                 const ApplyOptions& options, const LineSink& log);

struct ClockReading {
    pages::ClockDateTime instrument;
    long long offsetSeconds = 0;  // instrument minus computer
};
// Reads the instrument's clock (after setting it to the computer's when sync).
int ShowClock(DeviceLink& link, bool sync, const LineSink& log, std::optional<ClockReading>* reading,
              const std::function<bool()>& stopping = {});

int EraseInstrument(DeviceLink& link, const LineSink& log);
int InitialiseInstrument(DeviceLink& link, const LineSink& log);

}  // namespace limer::cli
