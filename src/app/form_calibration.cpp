// The handlers of the calibration pages. Each one reads what it needs from
// the page on this thread (field texts, the decimal separator) and hands the
// table-driven page logic to the device worker; the window applies the result.
#include <map>
#include <string>

#include "app/form_setting.h"
#include "pages/calibration.h"

using limer::DeviceLink;
using namespace limer::pages;

void TFormSetting::calibrationSingleRead(SingleOpId op)
{
    const char32_t sep = decimalSeparator();
    runOperation([op, sep](DeviceLink& link) { return CalibrationSingleRead(op, link, sep); });
}

void TFormSetting::calibrationSingleWrite(SingleOpId op)
{
    const char32_t sep = decimalSeparator();
    std::string text = fieldText(op);
    runOperation(
        [op, sep, text = std::move(text)](DeviceLink& link) { return CalibrationSingleWrite(op, text, link, sep); });
}

void TFormSetting::calibrationReadAll(CoeffPage page)
{
    const char32_t sep = decimalSeparator();
    runOperation([page, sep](DeviceLink& link) { return CalibrationReadAll(page, link, sep); });
}

void TFormSetting::calibrationWriteAll(CoeffPage page)
{
    const char32_t sep = decimalSeparator();
    std::map<std::string, std::string> texts;
    for (const Field* field : CalibrationFields(PageOf(page)))
        texts[field->objectName] = fieldText(field->id);
    runOperation([page, sep, texts = std::move(texts)](DeviceLink& link) {
        return CalibrationWriteAll(page, texts, link, sep);
    });
}

void TFormSetting::fillCalibrationDefaults(CalPage page)
{
    applyResult(FillCalibrationDefaults(page, factoryDefaults(), decimalSeparator()));
}

void TFormSetting::FillTempDefaults() { fillCalibrationDefaults(CalPage::Temp); }
void TFormSetting::FillHumiDefaults() { fillCalibrationDefaults(CalPage::Humi); }
void TFormSetting::FillPressDefaults() { fillCalibrationDefaults(CalPage::Press); }

void TFormSetting::ButtonTempOffsetReadClick() { calibrationSingleRead(SingleOpId::TempOffset); }
void TFormSetting::ButtonTempOffsetWriteClick() { calibrationSingleWrite(SingleOpId::TempOffset); }
void TFormSetting::ButtonTempSlopeReadClick() { calibrationSingleRead(SingleOpId::TempSlope); }
void TFormSetting::ButtonTempSlopeWriteClick() { calibrationSingleWrite(SingleOpId::TempSlope); }
void TFormSetting::ButtonTempReadAllClick() { calibrationReadAll(CoeffPage::Temp); }
void TFormSetting::ButtonTempWriteAllClick() { calibrationWriteAll(CoeffPage::Temp); }
void TFormSetting::ButtonTempDefaultClick() { FillTempDefaults(); }

void TFormSetting::ButtonHumiOffsetReadClick() { calibrationSingleRead(SingleOpId::HumiOffset); }
void TFormSetting::ButtonHumiOffsetWriteClick() { calibrationSingleWrite(SingleOpId::HumiOffset); }
void TFormSetting::ButtonHumiSlopeReadClick() { calibrationSingleRead(SingleOpId::HumiSlope); }
void TFormSetting::ButtonHumiSlopeWriteClick() { calibrationSingleWrite(SingleOpId::HumiSlope); }
void TFormSetting::ButtonHumiReadAllClick() { calibrationReadAll(CoeffPage::Humi); }
void TFormSetting::ButtonHumiWriteAllClick() { calibrationWriteAll(CoeffPage::Humi); }
void TFormSetting::ButtonHumiDefaultClick() { FillHumiDefaults(); }

void TFormSetting::ButtonPressOffsetReadClick() { calibrationSingleRead(SingleOpId::PressOffset); }
void TFormSetting::ButtonPressOffsetWriteClick() { calibrationSingleWrite(SingleOpId::PressOffset); }
void TFormSetting::ButtonPressSlopeReadClick() { calibrationSingleRead(SingleOpId::PressSlope); }
void TFormSetting::ButtonPressSlopeWriteClick() { calibrationSingleWrite(SingleOpId::PressSlope); }
