// What the operator may type into a numeric field. Installed on a line edit,
// it judges each typed character by the field's key filter on the text as
// it will stand once the key has replaced the selection: a character passes,
// is replaced (a point or comma becomes the decimal separator) or is
// dropped. Editing keys and the clipboard shortcuts stay the edit's own.
//
// A key filter and not a QValidator: the rule is about the keys typed, not
// about the text. A validator judges every change the same way, so it would
// also refuse a pasted text and could not turn the point or comma key into
// the decimal separator; a pasted text (and a value read back, such as
// "5E-5") is left to the conversion, which names it in its error box.
#pragma once

#include <QObject>
#include <functional>

#include "app/field_presentation.h"

class QLineEdit;
class QKeyEvent;

class NumericKeyFilter : public QObject {
public:
    // separator: the decimal separator, asked at each key.
    NumericKeyFilter(QLineEdit* edit, KeyFilter filter, std::function<char32_t()> separator);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterKey(QKeyEvent* event);

    QLineEdit* edit_;
    KeyFilter filter_;
    std::function<char32_t()> separator_;
};

// Return and keypad Enter press a focused push button, as Space does; held
// down, they press it once.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
