// What a page operation hands back: the values to show, by setting, and the
// event-log lines to add, in order, or a conversion error to show in a box
// (then nothing was sent and nothing is logged).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/link.h"
#include "pages/setting_value.h"

namespace limer::pages {

// Completion code of a deferred read; any other value means "run again".
inline constexpr int kOpComplete = 123;

struct LogLine {
    std::string text;
    bool stamped = true;  // false: added to the list as it is (no time, not selected)
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

struct SettingUpdate {
    SettingId setting;
    SettingValue value;
    friend bool operator==(const SettingUpdate&, const SettingUpdate&) = default;
};

// How an operation ended, for callers that act on it (the command line's
// exit status); the window shows only the lines.
enum class Outcome {
    Done,  // what the operation set out to do was done
    Refused,  // the input failed a check or a conversion: nothing was sent
    Failed,  // the instrument was lost, did not take the values or gave bad ones
};

struct OpResult {
    std::vector<SettingUpdate> updates;
    std::vector<LogLine> log;
    std::optional<std::string> errorBox;
    Outcome outcome = Outcome::Done;
    // A refused save: the setting whose value failed, for the window to put
    // the operator there.
    std::optional<SettingId> refusedSetting;

    void logLine(std::string text) { log.push_back({std::move(text), true}); }
    // The input's check failed with this line.
    void refuse(std::string text)
    {
        outcome = Outcome::Refused;
        logLine(std::move(text));
    }
    // A conversion failed: the message goes to the error box.
    void refuseWithBox(std::string message)
    {
        outcome = Outcome::Refused;
        errorBox = std::move(message);
    }
    // The instrument failed the operation with this line.
    void fail(std::string text)
    {
        outcome = Outcome::Failed;
        logLine(std::move(text));
    }
    // Logs why a verified write was not taken; true when it was.
    bool taken(WriteOutcome write)
    {
        switch (write) {
        case WriteOutcome::Taken:
            return true;
        case WriteOutcome::NotTaken:
            fail(kNotTakenMessage);
            return false;
        case WriteOutcome::LinkLost:
            fail(kNoLinkMessage);
            return false;
        }
        return false;
    }
    void set(SettingId setting, SettingValue value) { updates.push_back({setting, std::move(value)}); }
};

}  // namespace limer::pages
