// The widget of a control, how a setting's value shows in it and how it is
// taken from it.
#pragma once

#include <QWidget>

#include "app/field_presentation.h"
#include "pages/setting_value.h"

class QLineEdit;

// A new widget of class W named objectName at geometry in parent.
template <class W>
W* MakeNamedWidget(QWidget* parent, const char* objectName, QRect geometry)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(objectName));
    w->setGeometry(geometry);
    return w;
}

// A new widget for the control, placed in box as its row says.
QWidget* MakeFieldWidget(const Control& control, QWidget* box);

// Shows a setting's value in its control's widget (a number as the field
// shows it with the separator, a text with ShowLineText or AddressEdit::
// setAddressText, a list entry with QComboBox::setCurrentIndex, a flag with
// QCheckBox::setChecked); false when the widget takes no value of that kind.
bool ShowSettingValue(const Control& control, QWidget* widget, const limer::pages::SettingValue& value,
                      char32_t separator);

// Puts what a setting's control holds into values: a number as typed (with
// the separator), a text or address as the field holds it, the entry of a
// list, a check box's state, the time or the date of the clock.
void TakeSettingValue(const Control& control, const QWidget* widget, limer::pages::SettingValues& values,
                      char32_t separator);

// QLineEdit::setText(text), skipped when it would leave the field as it is:
// the same text with the caret at its end, nothing selected, no undo or redo
// to lose, not modified and not being typed in. Setting it anyway costs a
// text layout and accessibility updates for nothing.
void ShowLineText(QLineEdit* edit, const QString& text);
