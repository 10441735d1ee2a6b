// The widget of a field row, and how a field's value shows in it.
#pragma once

#include <QWidget>

#include "pages/fields.h"
#include "pages/op_result.h"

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

// A new widget for the row, placed in box as the row says.
QWidget* MakeFieldWidget(const limer::pages::Field& row, QWidget* box);

// Shows a value in a field's widget (text: ShowLineText or AddressEdit::
// setAddressText; int: QComboBox::setCurrentIndex; bool: QCheckBox::setChecked);
// false when the widget takes no value of that kind.
bool ShowFieldValue(QWidget* widget, const limer::pages::FieldValue& value);

// QLineEdit::setText(text), skipped when it would leave the field as it is:
// the same text with the caret at its end, nothing selected, no undo or redo
// to lose, not modified and not being typed in. Setting it anyway costs a
// text layout and accessibility updates for nothing.
void ShowLineText(QLineEdit* edit, const QString& text);
