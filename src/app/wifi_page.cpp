/*
 * Builds the Wi-Fi page and wires its three buttons. Read All does not read right away: it starts
 * the deferred WiFiRead, and the function registered with setDeferred does the read and then
 * reports done.
 */
#include "app/wifi_page.h"

#include <QFrame>

#include "device/link.h"
#include "pages/wifi.h"

namespace pages = limer::pages;
using B = ButtonId;

WiFiPage::WiFiPage(PageContext& context, QWidget* parent) : Page(context, pages::Page::WiFi, "TabSheet2", parent)
{
    layOut();
    onClick(B::WiFiDefault, [this] { fillDefaults(); });
    onClick(B::WiFiWriteAll, [this] { saveSettings(); });
    onClick(B::WiFiReadAll, [this] { context_.operations.startDeferred(Deferred::WiFiRead); });
    context_.operations.setDeferred(Deferred::WiFiRead,
                                    [this](OperationRunner::DeferredDone done) { readWiFiSettings(std::move(done)); });
}

void WiFiPage::layOut()
{
    // The rule between the instrument's own settings and its network's.
    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("WiFiSeparator"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    // A 596×2 px line at (16, 48) on the page itself, placed at the window's own font.
    arrange({{rule, Group::Page, {16, 48, 596, 2}}});
}

void WiFiPage::fillDefaults()
{
    context_.operations.apply(pages::FillWiFiDefaults(context_.settings.defaultNetPassword.toStdString()));
}

void WiFiPage::saveSettings()
{
    // Everything is taken here, once, before the first check.
    context_.operations.run(
        [values = values()](limer::DeviceLink& link) { return pages::SaveWiFiSettings(link, values); });
}

void WiFiPage::readWiFiSettings(OperationRunner::DeferredDone done)
{
    // done(true) is called whatever the read's result.
    context_.operations.run([](limer::DeviceLink& link) { return pages::ReadWiFiSettings(link); },
                            [done = std::move(done)](const pages::OpResult&) { done(true); });
}
