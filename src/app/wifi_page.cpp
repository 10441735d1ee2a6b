#include "app/wifi_page.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

#include "device/link.h"
#include "pages/wifi.h"

namespace pages = limer::pages;
using F = pages::FieldId;

WiFiPage::WiFiPage(PageContext& context, QWidget* parent) : Page(context, pages::Page::WiFi, "TabSheet2", parent)
{
    layOut();
    onClick(F::WiFiDefault, [this] { fillDefaults(); });
    onClick(F::WiFiWriteAll, [this] { saveSettings(); });
    onClick(F::WiFiReadAll, [this] { context_.operations.startDeferred(Deferred::WiFiRead); });
    context_.operations.setDeferred(Deferred::WiFiRead,
                                    [this](OperationRunner::DeferredDone done) { readWiFiSettings(std::move(done)); });
}

void WiFiPage::layOut()
{
    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("WiFiSeparator"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    // clang-format off
    BoxLayout page(this);
    page.row({{labelOf(F::DeviceName), 16, 18, 90, 17}, {field(F::DeviceName), 112, 16, 200, 21},
              {labelOf(F::WiFiInterval), 350, 18, 110, 17}, {field(F::WiFiInterval), 462, 16, 150, 22}});
    page.row({{rule, 16, 48, 596, 2}});
    struct NetRow { F id; int width; };
    constexpr int kTop = 62, kStep = 30;
    const NetRow net[] = {{F::NetName, 200}, {F::Password, 200}, {F::IPAddr, 120},
                          {F::Mask, 120}, {F::Gateway, 120}, {F::Port, 60}};
    int y = kTop;
    for (const NetRow& r : net) {
        page.row({{labelOf(r.id), 16, y + 2, 90, 17}, {field(r.id), 112, y, r.width, 21}});
        y += kStep;
    }
    page.row({{field(F::WiFiDefault), 302, 250, 100, 25}, {field(F::WiFiReadAll), 407, 250, 100, 25},
              {field(F::WiFiWriteAll), 512, 250, 100, 25}});
    // clang-format on
}

void WiFiPage::fillDefaults()
{
    context_.operations.apply(pages::FillWiFiDefaults(context_.settings.defaultNetPassword.toStdString()));
}

void WiFiPage::saveSettings()
{
    // Everything is taken here, once, before the first check.
    pages::WiFiPageInput in;
    in.intervalIndex = field<QComboBox>(F::WiFiInterval)->currentIndex();
    in.deviceName = text(F::DeviceName);
    in.netName = text(F::NetName);
    in.password = text(F::Password);
    in.ipAddr = text(F::IPAddr);
    in.mask = text(F::Mask);
    in.gateway = text(F::Gateway);
    in.port = text(F::Port);
    context_.operations.run(
        [in = std::move(in)](limer::DeviceLink& link) { return pages::SaveWiFiSettings(link, in); });
}

void WiFiPage::readWiFiSettings(OperationRunner::DeferredDone done)
{
    context_.operations.run([](limer::DeviceLink& link) { return pages::ReadWiFiSettings(link); },
                            [done = std::move(done)](const pages::OpResult&) { done(true); });
}
