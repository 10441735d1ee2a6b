// limerctl's operations on one opened instrument. Each runs the page logic
// the window runs for the same button and hands its lines to the output, so
// the words are the window's.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "cli/profile.h"
#include "device/link.h"
#include "pages/logger.h"
#include "pages/op_result.h"

namespace limer::cli {

// Exit statuses of limerctl.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // the instrument failed or refused
inline constexpr int kExitBadInput = 2;  // bad command line or profile
inline constexpr int kExitNoInstrument = 3;  // no instrument, or no access to it

// Where the event-log lines of the operations go.
using LineSink = std::function<void(const std::string&)>;

// The exit status for how a page operation ended.
int ExitStatusOf(pages::Outcome outcome);

struct ReadResult {
    int status = kExitDone;
    Profile profile;
};

// Reads the sections of the instrument into a profile, with the window's
// plausibility rules and bounded re-reads, and no waiting in between.
ReadResult ReadInstrument(DeviceLink& link, std::uint16_t series, const std::set<Section>& sections,
                          const LineSink& log);

// Runs every check of the profile's sections, as the window's saves would,
// sending nothing. series, when known, is checked against the sections too.
// kExitDone, or the status of the first refusal (its line already logged).
int CheckProfile(const Profile& profile, const std::string& sourceName, std::optional<std::uint16_t> series,
                 const LineSink& log);

// CheckProfile, then the window's save of each section in turn; stops at
// the first that does not end done. The data logger section sets the
// instrument's clock to the computer's at the moment of its save.
int ApplyProfile(DeviceLink& link, std::uint16_t series, const Profile& profile, const std::string& sourceName,
                 const LineSink& log);

struct ClockReading {
    pages::ClockDateTime instrument;
    long long offsetSeconds = 0;  // instrument minus computer
};
// Reads the instrument's clock (after setting it to the computer's when sync).
int ShowClock(DeviceLink& link, bool sync, const LineSink& log, std::optional<ClockReading>* reading);

int EraseInstrument(DeviceLink& link, const LineSink& log);
int InitialiseInstrument(DeviceLink& link, const LineSink& log);

}  // namespace limer::cli
