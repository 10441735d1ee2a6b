// The widget of a control: its kind, caption, list, key filter, length limit
// and echo mode as the presentation table gives them (where it stands is
// its page's layout); how a setting's value shows in it and how it is taken
// from it.
#pragma once

#include <QWidget>

#include "app/field_presentation.h"
#include "pages/setting_value.h"

// A new widget for the control, a child of parent, named by the control.
QWidget* MakeFieldWidget(const Control& control, QWidget* parent);

// Shows a setting's value in its control's widget (a number as the field
// shows it with the separator, a text with setText or AddressEdit::
// setAddressText, a list entry with QComboBox::setCurrentIndex, a flag with
// QCheckBox::setChecked); false when the widget takes no value of that kind.
bool ShowSettingValue(const Control& control, QWidget* widget, const limer::pages::SettingValue& value,
                      char32_t separator);

// Puts what a setting's control holds into values: a number as typed (with
// the separator), a text or address as the field holds it, the entry of a
// list, a check box's state, the time or the date of the clock.
void TakeSettingValue(const Control& control, const QWidget* widget, limer::pages::SettingValues& values,
                      char32_t separator);

// The system locale's decimal separator, read at each call.
char32_t DecimalSeparator();
