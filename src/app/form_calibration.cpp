// The handlers of the calibration pages. Each one reads what it needs from
// the page on this thread (field texts, the decimal separator) and hands the
// table-driven page logic to the device worker; the window applies the result.
#include <QLineEdit>
#include <map>
#include <string>

#include "app/form_setting.h"
#include "pages/calibration.h"

using limer::DeviceLink;
using namespace limer::pages;

namespace {

std::string FieldText(const TFormSetting& form, const char* objectName)
{
    const auto* edit = qobject_cast<QLineEdit*>(form.control(QString::fromLatin1(objectName)));
    return edit ? edit->text().toStdString() : std::string{};
}

void SingleRead(TFormSetting& form, SingleOpId op)
{
    const char32_t sep = form.decimalSeparator();
    form.runOperation([op, sep](DeviceLink& link) { return CalibrationSingleRead(op, link, sep); });
}

void SingleWrite(TFormSetting& form, SingleOpId op)
{
    const char32_t sep = form.decimalSeparator();
    std::string text = FieldText(form, SingleOpField(op).objectName);
    form.runOperation([op, sep, text = std::move(text)](DeviceLink& link) {
        return CalibrationSingleWrite(op, text, link, sep);
    });
}

void ReadAll(TFormSetting& form, CoeffPage page)
{
    const char32_t sep = form.decimalSeparator();
    form.runOperation([page, sep](DeviceLink& link) { return CalibrationReadAll(page, link, sep); });
}

void WriteAll(TFormSetting& form, CoeffPage page)
{
    const char32_t sep = form.decimalSeparator();
    std::map<std::string, std::string> texts;
    for (const CalField& field : CalibrationFields(PageOf(page)))
        texts[field.objectName] = FieldText(form, field.objectName);
    form.runOperation([page, sep, texts = std::move(texts)](DeviceLink& link) {
        return CalibrationWriteAll(page, texts, link, sep);
    });
}

void FillDefaults(TFormSetting& form, CalPage page)
{
    form.applyResult(FillCalibrationDefaults(page, form.factoryDefaults(), form.decimalSeparator()));
}

}  // namespace

void TFormSetting::FillTempDefaults() { FillDefaults(*this, CalPage::Temp); }
void TFormSetting::FillHumiDefaults() { FillDefaults(*this, CalPage::Humi); }
void TFormSetting::FillPressDefaults() { FillDefaults(*this, CalPage::Press); }

void TFormSetting::ButtonTempOffsetReadClick() { SingleRead(*this, SingleOpId::TempOffset); }
void TFormSetting::ButtonTempOffsetWriteClick() { SingleWrite(*this, SingleOpId::TempOffset); }
void TFormSetting::ButtonTempSlopeReadClick() { SingleRead(*this, SingleOpId::TempSlope); }
void TFormSetting::ButtonTempSlopeWriteClick() { SingleWrite(*this, SingleOpId::TempSlope); }
void TFormSetting::ButtonTempReadAllClick() { ReadAll(*this, CoeffPage::Temp); }
void TFormSetting::ButtonTempWriteAllClick() { WriteAll(*this, CoeffPage::Temp); }
void TFormSetting::ButtonTempDefaultClick() { FillTempDefaults(); }

void TFormSetting::ButtonHumiOffsetReadClick() { SingleRead(*this, SingleOpId::HumiOffset); }
void TFormSetting::ButtonHumiOffsetWriteClick() { SingleWrite(*this, SingleOpId::HumiOffset); }
void TFormSetting::ButtonHumiSlopeReadClick() { SingleRead(*this, SingleOpId::HumiSlope); }
void TFormSetting::ButtonHumiSlopeWriteClick() { SingleWrite(*this, SingleOpId::HumiSlope); }
void TFormSetting::ButtonHumiReadAllClick() { ReadAll(*this, CoeffPage::Humi); }
void TFormSetting::ButtonHumiWriteAllClick() { WriteAll(*this, CoeffPage::Humi); }
void TFormSetting::ButtonHumiDefaultClick() { FillHumiDefaults(); }

void TFormSetting::ButtonPressOffsetReadClick() { SingleRead(*this, SingleOpId::PressOffset); }
void TFormSetting::ButtonPressOffsetWriteClick() { SingleWrite(*this, SingleOpId::PressOffset); }
void TFormSetting::ButtonPressSlopeReadClick() { SingleRead(*this, SingleOpId::PressSlope); }
void TFormSetting::ButtonPressSlopeWriteClick() { SingleWrite(*this, SingleOpId::PressSlope); }
