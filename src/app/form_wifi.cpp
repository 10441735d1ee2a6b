// Wi-Fi page: the handlers gather the page, run the page logic on the device
// worker and apply what it hands back.
#include "app/form_setting.h"
#include "device/link.h"
#include "pages/wifi.h"

namespace pages = limer::pages;

void TFormSetting::FillWiFiDefaults()
{
    applyResult(pages::FillWiFiDefaults(settings().defaultNetPassword.toStdString()));
}

void TFormSetting::ButtonWiFiDefaultClick() { FillWiFiDefaults(); }

void TFormSetting::ButtonWiFiReadAllClick() { armDeferred(1); }

void TFormSetting::ButtonWiFiWriteAllClick()
{
    // Everything is taken here, once, before the first check.
    runOperation([values = pageValues(pages::Page::WiFi)](limer::DeviceLink& link) {
        return pages::SaveWiFiSettings(link, values);
    });
}

void TFormSetting::ReadWiFiSettings(std::function<void(int)> done)
{
    runOperation([](limer::DeviceLink& link) { return pages::ReadWiFiSettings(link); },
                 [done = std::move(done)](const pages::OpResult&) { done(opComplete); });
}
