#include "app/device_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/address_edit.h"
#include "device/series.h"

void DeviceControls::add(limer::pages::FieldId id, QWidget* widget) { widgets_[static_cast<std::size_t>(id)] = widget; }

void DeviceControls::enable(std::uint16_t series)
{
    const bool wifi = series >= limer::kWiFiSeries;
    for (const limer::pages::Field* row : limer::pages::AllFields()) {
        if (!row->wifiSeriesOnly || wifi)
            (*this)[row->id]->setEnabled(true);
    }
}

void DeviceControls::disable()
{
    for (QWidget* w : widgets_)
        w->setEnabled(false);
}

void DeviceControls::show(const limer::pages::FieldUpdate& update) const
{
    QWidget* widget = (*this)[update.field];
    bool shown = false;
    if (const auto* text = std::get_if<std::string>(&update.value)) {
        const QString value = QString::fromStdString(*text);
        if (auto* address = qobject_cast<AddressEdit*>(widget)) {
            address->setAddressText(value);
            shown = true;
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setText(value);
            shown = true;
        }
    } else if (const auto* index = std::get_if<int>(&update.value)) {
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->setCurrentIndex(*index);
            shown = true;
        }
    } else if (const auto* checked = std::get_if<bool>(&update.value)) {
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(*checked);
            shown = true;
        }
    }
    if (!shown)
        qWarning("no field %s for this kind of value", limer::pages::Name(update.field));
}
