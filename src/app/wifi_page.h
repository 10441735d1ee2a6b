// The Wi-Fi page: the instrument's name and polling interval, and the
// network it joins; save, and the deferred read-back.
#pragma once

#include "app/operation_runner.h"
#include "app/page.h"

class WiFiPage : public Page {
public:
    WiFiPage(PageContext& context, QWidget* parent);

    void fillDefaults();
    void saveSettings();
    void readWiFiSettings(OperationRunner::DeferredDone done);

private:
    void layOut();
};
