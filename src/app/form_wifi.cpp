// Wi-Fi page: the handlers gather the page, run the page logic on the device
// worker and apply what it hands back.
#include <QComboBox>

#include "app/form_setting.h"
#include "device/link.h"
#include "pages/wifi.h"

namespace pages = limer::pages;
using limer::pages::FieldId;

void TFormSetting::FillWiFiDefaults()
{
    applyResult(pages::FillWiFiDefaults(settings().defaultNetPassword.toStdString()));
}

void TFormSetting::ButtonWiFiDefaultClick() { FillWiFiDefaults(); }

void TFormSetting::ButtonWiFiReadAllClick() { armDeferred(1); }

void TFormSetting::ButtonWiFiWriteAllClick()
{
    // Everything is taken here, once, before the first check.
    pages::WiFiPageInput in;
    in.intervalIndex = field<QComboBox>(FieldId::WiFiInterval)->currentIndex();
    in.deviceName = fieldText(FieldId::DeviceName);
    in.netName = fieldText(FieldId::NetName);
    in.password = fieldText(FieldId::Password);
    in.ipAddr = fieldText(FieldId::IPAddr);
    in.mask = fieldText(FieldId::Mask);
    in.gateway = fieldText(FieldId::Gateway);
    in.port = fieldText(FieldId::Port);
    runOperation([in = std::move(in)](limer::DeviceLink& link) { return pages::SaveWiFiSettings(link, in); });
}

void TFormSetting::ReadWiFiSettings(std::function<void(int)> done)
{
    runOperation([](limer::DeviceLink& link) { return pages::ReadWiFiSettings(link); },
                 [done = std::move(done)](const pages::OpResult&) { done(opComplete); });
}
