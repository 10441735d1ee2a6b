// General page: instrument number, initialisation, memory counter.
#include "app/form_setting.h"

void TFormSetting::ButtonDeviceNumberReadClick() {}
void TFormSetting::ButtonDeviceNumberWriteClick() {}
void TFormSetting::ButtonDeviceInitClick() {}
void TFormSetting::ButtonNumRecordClick() {}
