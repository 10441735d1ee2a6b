// The Wi-Fi page: defaults, save with its checks, and the deferred read-back
// of all Wi-Fi parameters. The password is shown in its field but never
// written to the event log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/link.h"
#include "pages/address.h"
#include "pages/fields.h"
#include "pages/op_result.h"
#include "pages/refusal.h"

namespace limer::pages {

inline constexpr int kWiFiIntervalEntries = 12;  // codes 1..12
// How many times a value that cannot be right is read again.
inline constexpr int kReReadLimit = 3;

// Everything the save sends, taken from the page in one go. Address texts
// are the fields' texts as shown, dots and blanks included.
struct WiFiPageInput {
    int intervalIndex = 0;
    std::string deviceName, netName, password;
    std::string ipAddr, mask, gateway;
    std::string port;
};

// The page defaults; the address fields get their laid-out texts.
OpResult FillWiFiDefaults(const std::string& defaultNetPassword);

// What the save sends once its input has passed every check: the packed
// blocks and the normalised address texts.
struct WiFiSavePlan {
    std::int32_t intervalCode = 1;
    std::vector<std::int32_t> deviceName, netName, password, ipAddr, mask, gateway;
    std::string ipText, maskText, gatewayText;
    std::int32_t port = 0;
};

// The seven checks in order: the plan, or the refusal to hand back when
// nothing may be sent.
Checked<WiFiSavePlan> CheckWiFiSettings(const WiFiPageInput& input);
// One write sequence and cmdApplyNetwork.
OpResult SendWiFiSettings(DeviceLink& link, const WiFiSavePlan& plan);
// CheckWiFiSettings, then SendWiFiSettings.
OpResult SaveWiFiSettings(DeviceLink& link, const WiFiPageInput& input);

// The deferred read of tag 1; it always completes (kOpComplete).
OpResult ReadWiFiSettings(DeviceLink& link);

}  // namespace limer::pages
