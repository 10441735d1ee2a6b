// A save's input that failed one of its checks: the result to hand back
// (nothing was sent) and the setting whose value failed, so that each caller
// can name what was wrong in its own terms (the window its field, limerctl
// the profile's key and line).
#pragma once

#include <utility>
#include <variant>

#include "pages/op_result.h"

namespace limer::pages {

struct Refusal {
    OpResult result;
    SettingId setting;
};

// What a save's checks hand back: what to send, or the refusal.
template <class Plan>
using Checked = std::variant<Plan, Refusal>;

// Runs a save: the checks, then the sending of what passed them.
template <class Plan, class Send>
OpResult CheckThenSend(Checked<Plan> checked, Send send)
{
    if (auto* refusal = std::get_if<Refusal>(&checked)) {
        refusal->result.refusedSetting = refusal->setting;
        return std::move(refusal->result);
    }
    return send(std::get<Plan>(checked));
}

}  // namespace limer::pages
