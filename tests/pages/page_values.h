// The values page operations take and hand back, for the page tests: the
// numbers an operator would type, and what the fields would show for the
// values an operation handed back.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pages/op_result.h"
#include "pages/settings.h"

namespace limer::pages {

inline SettingValue Typed(std::string text, char32_t separator = U'.')
{
    return TypedNumber{std::move(text), separator};
}

// The last value an operation handed back for a setting.
inline std::optional<SettingValue> ValueOf(const OpResult& r, SettingId setting)
{
    std::optional<SettingValue> value;
    for (const SettingUpdate& u : r.updates)
        if (u.setting == setting)
            value = u.value;
    return value;
}

// The numbers an operation handed back, in order, as their fields show them.
inline std::vector<std::pair<SettingId, std::string>> ShownNumbers(const OpResult& r, char32_t separator = U'.')
{
    std::vector<std::pair<SettingId, std::string>> out;
    for (const SettingUpdate& u : r.updates)
        out.emplace_back(u.setting,
                         RawToSettingText(SettingOf(u.setting), std::get<RawValue>(u.value).raw(), separator));
    return out;
}

}  // namespace limer::pages
