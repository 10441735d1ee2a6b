// A calibration page: one class for the temperature, humidity and pressure
// channels, each built from its channel's controls. Offset and slope have
// their own read and write buttons; the coefficients, where the channel has
// them, are read and written with offset and slope by the page's buttons.
#pragma once

#include "app/page.h"
#include "pages/calibration.h"

struct CalibrationChannel;

class CalibrationPage : public Page {
public:
    CalibrationPage(PageContext& context, limer::pages::CalPage channel, QWidget* parent);

    void fillDefaults();

private:
    void layOut();
    void readOne(limer::pages::SettingId value);
    void writeOne(limer::pages::SettingId value);
    void readAll();
    void writeAll();

    const CalibrationChannel& channel_;
};
