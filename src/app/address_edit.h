// An address field like a masked edit "!999.999.999.999;1; ": four groups of
// three digit positions with fixed dots. text() always holds all 15
// characters, the dots and the blanks of empty positions included
// ("   .   .   .   " when empty).
//
// Typing overwrites: a digit or a blank fills the position at the caret and
// the caret moves on, over the dots; "." or "," right-aligns the group being
// left and moves to the next one; Backspace and Delete blank positions and
// never remove a dot. Paste puts the pasted text in as setAddressText does.
// Any other change that would break the pattern (drag and drop, the context
// menu) is refused by a validator.
//
// Not QLineEdit's input mask: text() of a masked edit drops the blanks, so a
// blank typed between two digits, which the address check must refuse,
// would vanish; and "." there leaves the group it ends as typed instead of
// right-aligning it.
#pragma once

#include <QLineEdit>

class AddressEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AddressEdit(QWidget* parent = nullptr);

    // Lays a dotted address (or any text read from the instrument) into the
    // groups, each number right-aligned; a group that digit positions cannot
    // show (a letter, more than three digits) is left blank.
    void setAddressText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void putAt(int position, QChar c);
    void blankSelection();
    void moveToNextGroup();
};
