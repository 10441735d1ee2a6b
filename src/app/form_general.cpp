// The handlers of the general service page: the number is taken from its
// field here, on the window's thread; the exchanges run on the device worker.
#include "app/form_setting.h"
#include "pages/general.h"

using limer::DeviceLink;
using namespace limer::pages;

void TFormSetting::ButtonDeviceNumberReadClick()
{
    runOperation([](DeviceLink& link) { return GeneralReadNumber(link); });
}

void TFormSetting::ButtonDeviceNumberWriteClick()
{
    runOperation([values = pageValues(Page::General)](DeviceLink& link) { return GeneralWriteNumber(values, link); });
}

void TFormSetting::ButtonDeviceInitClick()
{
    // A copy: the worker must not reach into the window.
    const limer::FactoryDefaults defaults = factoryDefaults();
    runOperation([defaults](DeviceLink& link) { return GeneralInitialise(defaults, link); });
}

void TFormSetting::ButtonNumRecordClick()
{
    runOperation([](DeviceLink& link) { return GeneralReadLogMem(link); });
}
