// The widget of a field row: its kind, caption, list, key filter, length
// limit and echo mode as the row gives them. Where it stands is its page's
// layout.
#pragma once

#include <QWidget>

#include "pages/fields.h"

// A new widget for the row, a child of parent, named by the row.
QWidget* MakeFieldWidget(const limer::pages::Field& row, QWidget* parent);

// The system locale's decimal separator, read at each call.
char32_t DecimalSeparator();
