// Temperature, humidity and pressure calibration pages.
#include "app/form_setting.h"

void TFormSetting::FillTempDefaults() {}
void TFormSetting::FillHumiDefaults() {}
void TFormSetting::FillPressDefaults() {}

void TFormSetting::ButtonTempOffsetReadClick() {}
void TFormSetting::ButtonTempOffsetWriteClick() {}
void TFormSetting::ButtonTempSlopeReadClick() {}
void TFormSetting::ButtonTempSlopeWriteClick() {}
void TFormSetting::ButtonTempReadAllClick() {}
void TFormSetting::ButtonTempWriteAllClick() {}
void TFormSetting::ButtonTempDefaultClick()
{
    FillTempDefaults();
}

void TFormSetting::ButtonHumiOffsetReadClick() {}
void TFormSetting::ButtonHumiOffsetWriteClick() {}
void TFormSetting::ButtonHumiSlopeReadClick() {}
void TFormSetting::ButtonHumiSlopeWriteClick() {}
void TFormSetting::ButtonHumiReadAllClick() {}
void TFormSetting::ButtonHumiWriteAllClick() {}
void TFormSetting::ButtonHumiDefaultClick()
{
    FillHumiDefaults();
}

void TFormSetting::ButtonPressOffsetReadClick() {}
void TFormSetting::ButtonPressOffsetWriteClick() {}
void TFormSetting::ButtonPressSlopeReadClick() {}
void TFormSetting::ButtonPressSlopeWriteClick() {}
