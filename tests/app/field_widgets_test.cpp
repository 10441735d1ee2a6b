// A value shown in a text field leaves the field as QLineEdit::setText
// would, whatever the operator did in it before, also where the text it
// already shows is not set again.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <functional>

#include "app/address_edit.h"
#include "app/field_widgets.h"

namespace {

// Every property the comparison covers: text, caret position, selection, undo and redo
// availability, and the modified flag. Two fields are equal only when all six match.
struct LineState {
    QString text;
    int caret = 0;
    QString selected;
    bool undo = false;
    bool redo = false;
    bool modified = false;
    bool operator==(const LineState&) const = default;
};

// gtest finds this overload by name, so a failed EXPECT_EQ prints both states readably instead of
// as raw bytes.
void PrintTo(const LineState& s, std::ostream* os)
{
    *os << '"' << s.text.toStdString() << "\" caret " << s.caret << " selected \"" << s.selected.toStdString()
        << "\" undo " << s.undo << " redo " << s.redo << " modified " << s.modified;
}

LineState StateOf(const QLineEdit& e)
{
    return {e.text(), e.cursorPosition(), e.selectedText(), e.isUndoAvailable(), e.isRedoAvailable(), e.isModified()};
}

// One scenario: the field's maximum length, the text an earlier read left in it, what the operator
// did afterwards, and the text to show now.
struct TextCase {
    const char* name;
    int maxLength;
    QString before;  // shown by an earlier read
    std::function<void(QLineEdit&)> operatorDoes;
    QString shown;  // shown now
};

void Type(QLineEdit& e, Qt::Key key) { QTest::keyClick(&e, key); }

TEST(ShowLineText, LeavesTheFieldAsSetTextWould)
{
    const auto nothing = [](QLineEdit&) {};
    // "longer than the field takes" is the case where the text does not change: with maxLength 3,
    // setText cuts "1234" to "123", the same text the field already holds.
    const TextCase cases[] = {
        {"the same text, untouched", 32767, "12.5", nothing, "12.5"},
        {"another text", 32767, "12.5", nothing, "-3.25"},
        {"typed, then back to the same text", 32767, "12.5",
         [](QLineEdit& e) {
             Type(e, Qt::Key_7);
             Type(e, Qt::Key_Backspace);
         },
         "12.5"},
        {"typed, then undone", 32767, "12.5",
         [](QLineEdit& e) {
             Type(e, Qt::Key_7);
             e.undo();
         },
         "12.5"},
        {"caret moved", 32767, "12.5", [](QLineEdit& e) { e.setCursorPosition(1); }, "12.5"},
        {"text selected", 32767, "12.5", [](QLineEdit& e) { e.setSelection(0, 2); }, "12.5"},
        {"marked modified", 32767, "12.5", [](QLineEdit& e) { e.setModified(true); }, "12.5"},
        {"longer than the field takes", 3, "123", nothing, "1234"},
        {"emptied", 32767, "12.5", nothing, ""},
    };
    for (const TextCase& c : cases) {
        // Both fields get the same history. One then goes through ShowLineText and the other
        // through plain setText, so Qt itself produces the expected state instead of a
        // hand-written one.
        QLineEdit viaShow, viaSetText;
        for (QLineEdit* e : {&viaShow, &viaSetText}) {
            e->setMaxLength(c.maxLength);
            e->setText(c.before);
            c.operatorDoes(*e);
        }
        ShowLineText(&viaShow, c.shown);
        viaSetText.setText(c.shown);
        EXPECT_EQ(StateOf(viaShow), StateOf(viaSetText)) << c.name;
    }
}

TEST(ShowLineText, AnAddressReadAgainPutsTheCaretBackAtItsEnd)
{
    AddressEdit edit;
    edit.setAddressText(QStringLiteral("192.168.1.20"));
    const LineState first = StateOf(edit);
    EXPECT_EQ(first.caret, first.text.size());

    edit.setCursorPosition(4);
    edit.setAddressText(QStringLiteral("192.168.1.20"));
    // After the caret is moved to 4, showing the same address again has to reproduce the whole
    // first state, caret at 12 included.
    EXPECT_EQ(StateOf(edit), first);
}

}  // namespace
