// The interval lists of the data logger and Wi-Fi pages: the text each entry
// shows and the time it stands for.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace limer::pages {

struct IntervalEntry {
    const char* text;
    int seconds;
};

// The lists of the data logger and Wi-Fi pages; the code each entry stands
// for is its setting's (Setting::firstCode).
std::span<const IntervalEntry> LogIntervalEntries();
std::span<const IntervalEntry> WiFiIntervalEntries();
// The entry of a list whose text, or whose seconds written in decimal, is text.
std::optional<int> FindIntervalEntry(std::span<const IntervalEntry> list, std::string_view text);

}  // namespace limer::pages
