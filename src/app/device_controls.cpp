/*
 * Keeps one widget per control in a vector indexed by DeviceControlIndex, filled by add and read
 * back through operator[]. enable and disable walk the controls or the stored widgets and switch
 * them, while show and values hand each widget to ShowSettingValue or TakeSettingValue along with
 * the number separator.
 */
#include "app/device_controls.h"

#include "app/field_widgets.h"
#include "device/series.h"
#include "pages/settings.h"

namespace pages = limer::pages;

void DeviceControls::add(const Control& control, QWidget* widget) { widgets_[DeviceControlIndex(control)] = widget; }

void DeviceControls::enable(std::uint16_t series)
{
    for (const Control* control : AllControls()) {
        const auto* setting = std::get_if<pages::SettingId>(&control->key);
        // A control with no setting key is always switched on; one that has a setting is switched
        // on only when the series has the ability that setting needs.
        if (!setting || limer::HasAbility(series, pages::SettingOf(*setting).needs))
            (*this)[*control]->setEnabled(true);
    }
}

void DeviceControls::disable()
{
    for (QWidget* w : widgets_)
        w->setEnabled(false);
}

void DeviceControls::show(const pages::SettingUpdate& update, char32_t separator) const
{
    const Control& control = ControlOf(update.setting);
    if (!ShowSettingValue(control, (*this)[control], update.value, separator))
        qWarning("no field %s for this kind of value", control.objectName);
}

pages::SettingValues DeviceControls::values(pages::Page page, char32_t separator) const
{
    pages::SettingValues values;
    for (const Control& control : PageControls(page))
        TakeSettingValue(control, (*this)[control], values, separator);
    return values;
}
