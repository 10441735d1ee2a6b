// The Wi-Fi page: defaults, save with its checks, and the deferred read-back
// of all Wi-Fi parameters. The password is shown in its field but never
// written to the event log.
#pragma once

#include <string>

#include "device/link.h"
#include "pages/op_result.h"
#include "pages/refusal.h"
#include "pages/setting_ops.h"

namespace limer::pages {

// How many times a value that cannot be right is read again.
inline constexpr int kReReadLimit = 3;

// The page defaults; the address fields get their laid-out texts.
OpResult FillWiFiDefaults(const std::string& defaultNetPassword);

// The checks in order: the packed blocks and the normalised address texts
// to send, or the refusal to hand back when nothing may be sent.
Checked<SavePlan> CheckWiFiSettings(const SettingValues& values);
// One write sequence and, once the instrument has taken it, cmdApplyNetwork.
OpResult SendWiFiSettings(DeviceLink& link, const SavePlan& plan);
// CheckWiFiSettings, then SendWiFiSettings.
OpResult SaveWiFiSettings(DeviceLink& link, const SettingValues& values);

// The deferred read of all Wi-Fi settings; it always completes.
OpResult ReadWiFiSettings(DeviceLink& link);

}  // namespace limer::pages
