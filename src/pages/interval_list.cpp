/*
 * Holds the caption and the length in seconds of each choice in the logger's and the Wi-Fi page's
 * interval combo boxes, and finds an entry by its caption or by its seconds.
 */
#include "pages/interval_list.h"

#include <array>
#include <string>

namespace limer::pages {

namespace {

constexpr int kMinute = 60;
constexpr int kHour = 60 * kMinute;

constexpr std::array<IntervalEntry, 11> kLogIntervals{{
    {"5 секунд", 5},
    {"10 секунд", 10},
    {"30 секунд", 30},
    {"1 минута", kMinute},
    {"5 минут", 5 * kMinute},
    {"15 минут", 15 * kMinute},
    {"30 минут", 30 * kMinute},
    {"1 час", kHour},
    {"5 часов", 5 * kHour},
    {"10 часа", 10 * kHour},
    {"24 часа", 24 * kHour},
}};

// The same list as the log intervals with a 1-second entry in front, so each later entry's index
// is one higher.
constexpr std::array<IntervalEntry, 12> kWiFiIntervals{{
    {"1 секунда", 1},
    {"5 секунд", 5},
    {"10 секунд", 10},
    {"30 секунд", 30},
    {"1 минута", kMinute},
    {"5 минут", 5 * kMinute},
    {"15 минут", 15 * kMinute},
    {"30 минут", 30 * kMinute},
    {"1 час", kHour},
    {"5 часов", 5 * kHour},
    {"10 часа", 10 * kHour},
    {"24 часа", 24 * kHour},
}};

}  // namespace

std::span<const IntervalEntry> LogIntervalEntries() { return kLogIntervals; }
std::span<const IntervalEntry> WiFiIntervalEntries() { return kWiFiIntervals; }

// The first entry that matches either way wins: "300" finds index 4 in the log list and index 5 in
// the Wi-Fi list.
std::optional<int> FindIntervalEntry(std::span<const IntervalEntry> list, std::string_view text)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (text == list[i].text || text == std::to_string(list[i].seconds))
            return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace limer::pages
