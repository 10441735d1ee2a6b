/*
 * The Wi-Fi page's operations, built from the generic row steps over the page's rows. A save
 * checks the values, sends the plan, then asks the instrument to apply the network; a read
 * re-reads doubtful values and reports a failure if any stay untrusted.
 */
#include "pages/wifi.h"

namespace limer::pages {

namespace {

constexpr const char* kSaveDoneMessage = "Запись настроек для Wi-Fi успешно выполнена";
constexpr const char* kReadBadMessage = "ОШИБКА! Настройки Wi-Fi прочитаны неправильно";

std::span<const Setting> WiFiSettings() { return PageSettings(Page::WiFi); }

}  // namespace

OpResult FillWiFiDefaults(const std::string& defaultNetPassword)
{
    // No Wi-Fi row takes a factory default, so an empty table is enough.
    return FillDefaults(WiFiSettings(), FactoryDefaults{}, defaultNetPassword);
}

Checked<SavePlan> CheckWiFiSettings(const SettingValues& values) { return CheckSettings(WiFiSettings(), values); }

OpResult SendWiFiSettings(DeviceLink& link, const SavePlan& plan)
{
    OpResult r;
    // The network is applied only with the values the instrument took.
    if (!SendPlan(link, plan, r))
        return r;
    // Reached only after every value was taken; on failure the no-link line replaces the done
    // line.
    if (!link.applyNetwork()) {
        r.fail(kNoLinkMessage);
        return r;
    }
    r.logLine(kSaveDoneMessage);
    return r;
}

OpResult SaveWiFiSettings(DeviceLink& link, const SettingValues& values)
{
    return CheckThenSend(CheckWiFiSettings(values),
                         [&link](const SavePlan& plan) { return SendWiFiSettings(link, plan); });
}

OpResult ReadWiFiSettings(DeviceLink& link)
{
    SettingsRead read = ReadSettings(link, WiFiSettings(), std::nullopt, kReReadLimit);
    // A lost link already left its failure line; this marks only a complete read with a doubtful
    // value, whose values are still handed back.
    if (!read.lost && !read.trusted)
        read.result.fail(kReadBadMessage);
    return std::move(read.result);
}

}  // namespace limer::pages
