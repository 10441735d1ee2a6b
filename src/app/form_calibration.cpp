// The handlers of the calibration pages. Each one takes the page's values
// on this thread and hands the table-driven page logic to the device worker;
// the window applies the result.
#include "app/form_setting.h"
#include "pages/calibration.h"

using limer::DeviceLink;
using namespace limer::pages;

// Reads one coefficient; no page values are captured because nothing is sent to the instrument.
void TFormSetting::calibrationSingleRead(SettingId setting)
{
    runOperation([setting](DeviceLink& link) { return CalibrationSingleRead(setting, link); });
}

void TFormSetting::calibrationSingleWrite(SettingId setting)
{
    // The page's values are taken here, on the window's thread, when the button is clicked. The
    // lambda holds that snapshot, so edits made while the operation runs do not reach the worker.
    runOperation([setting, values = pageValues(SettingOf(setting).page)](DeviceLink& link) {
        return CalibrationSingleWrite(setting, values, link);
    });
}

void TFormSetting::calibrationReadAll(CoeffPage page)
{
    // Reads every coefficient of the page; like the single read, it carries no values from the
    // page.
    runOperation([page](DeviceLink& link) { return CalibrationReadAll(page, link); });
}

void TFormSetting::calibrationWriteAll(CoeffPage page)
{
    // The snapshot covers the whole page that the coefficient page maps to through PageOf and
    // PageFor, and is taken at click time like the single write.
    runOperation([page, values = pageValues(PageFor(PageOf(page)))](DeviceLink& link) {
        return CalibrationWriteAll(page, values, link);
    });
}

void TFormSetting::fillCalibrationDefaults(CalPage page)
{
    // Filling defaults runs on this thread with no device link and no worker; its result is
    // applied directly.
    applyResult(FillCalibrationDefaults(page, factoryDefaults()));
}

void TFormSetting::FillTempDefaults() { fillCalibrationDefaults(CalPage::Temp); }
void TFormSetting::FillHumiDefaults() { fillCalibrationDefaults(CalPage::Humi); }
void TFormSetting::FillPressDefaults() { fillCalibrationDefaults(CalPage::Press); }

// Each button handler passes its own setting or page to the shared handler; read and write buttons
// on the same row name the same setting.
void TFormSetting::ButtonTempOffsetReadClick() { calibrationSingleRead(SettingId::TempOffset); }
void TFormSetting::ButtonTempOffsetWriteClick() { calibrationSingleWrite(SettingId::TempOffset); }
void TFormSetting::ButtonTempSlopeReadClick() { calibrationSingleRead(SettingId::TempSlope); }
void TFormSetting::ButtonTempSlopeWriteClick() { calibrationSingleWrite(SettingId::TempSlope); }
void TFormSetting::ButtonTempReadAllClick() { calibrationReadAll(CoeffPage::Temp); }
void TFormSetting::ButtonTempWriteAllClick() { calibrationWriteAll(CoeffPage::Temp); }
void TFormSetting::ButtonTempDefaultClick() { FillTempDefaults(); }

void TFormSetting::ButtonHumiOffsetReadClick() { calibrationSingleRead(SettingId::HumiOffset); }
void TFormSetting::ButtonHumiOffsetWriteClick() { calibrationSingleWrite(SettingId::HumiOffset); }
void TFormSetting::ButtonHumiSlopeReadClick() { calibrationSingleRead(SettingId::HumiSlope); }
void TFormSetting::ButtonHumiSlopeWriteClick() { calibrationSingleWrite(SettingId::HumiSlope); }
void TFormSetting::ButtonHumiReadAllClick() { calibrationReadAll(CoeffPage::Humi); }
void TFormSetting::ButtonHumiWriteAllClick() { calibrationWriteAll(CoeffPage::Humi); }
void TFormSetting::ButtonHumiDefaultClick() { FillHumiDefaults(); }

void TFormSetting::ButtonPressOffsetReadClick() { calibrationSingleRead(SettingId::PressOffset); }
void TFormSetting::ButtonPressOffsetWriteClick() { calibrationSingleWrite(SettingId::PressOffset); }
void TFormSetting::ButtonPressSlopeReadClick() { calibrationSingleRead(SettingId::PressSlope); }
void TFormSetting::ButtonPressSlopeWriteClick() { calibrationSingleWrite(SettingId::PressSlope); }
