// What a page operation hands back to the window: the field values to show
// and the event-log lines to add, in order, or a conversion error to show in
// a box (then nothing was sent and nothing is logged).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace limer::pages {

// Completion code of a deferred read; any other value means "run again".
inline constexpr int kOpComplete = 123;

struct LogLine {
    std::string text;
    bool stamped = true;  // false: added to the list as it is (no time, not selected)
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// Text for an edit, item index for a combo box, checked state for a check box.
using FieldValue = std::variant<std::string, int, bool>;

struct FieldUpdate {
    std::string objectName;
    FieldValue value;
    friend bool operator==(const FieldUpdate&, const FieldUpdate&) = default;
};

struct OpResult {
    std::vector<FieldUpdate> fields;
    std::vector<LogLine> log;
    std::optional<std::string> errorBox;

    void logLine(std::string text) { log.push_back({std::move(text), true}); }
    void setText(std::string objectName, std::string text)
    {
        fields.push_back({std::move(objectName), FieldValue{std::move(text)}});
    }
};

}  // namespace limer::pages
