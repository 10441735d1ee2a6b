// An address field like a masked edit "!999.999.999.999;1; ": four groups of
// three digit positions with fixed dots; text() always holds the dots and
// blanks ("   .   .   .   " when empty); a text put in is laid out with each
// number right-aligned in its group.
#pragma once

#include <QLineEdit>

class AddressEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AddressEdit(QWidget* parent = nullptr);

    // Lays a dotted address (or any text read from the instrument) into the
    // groups, right-aligned.
    void setAddressText(const QString& text);
};
