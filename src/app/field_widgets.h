// The widget of a field row, and how a field's value shows in it.
#pragma once

#include <QWidget>

#include "pages/fields.h"
#include "pages/op_result.h"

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

// Shows a value in a field's widget (text: QLineEdit::setText or AddressEdit::
// setAddressText; int: QComboBox::setCurrentIndex; bool: QCheckBox::setChecked);
// false when the widget takes no value of that kind.
bool ShowFieldValue(QWidget* widget, const limer::pages::FieldValue& value);
