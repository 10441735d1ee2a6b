/*
 * Keeps the address field in its fixed pattern of digit-or-blank positions with dots between
 * groups of three. Every edit builds a complete new string and puts it in with setText, then sets
 * the caret again. keyPressEvent sends each key to a helper: putAt for one position,
 * blankSelection for a range, moveToNextGroup for "." and ",". It passes only keys that produce no
 * typed character to QLineEdit. The validator refuses any text that breaks the pattern, which
 * covers edits that never reach the key handler.
 */
#include "app/address_edit.h"

#include <algorithm>

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QValidator>

#include "pages/address.h"

namespace {

constexpr int kLength = static_cast<int>(limer::pages::kAddressFieldLength);

// The dots follow each group of three; every other index is a digit position.
bool IsDotPosition(int i) { return i == 3 || i == 7 || i == 11; }

// Accepts only the field's pattern, so that edits the key handler does not
// see (drops, the context menu) cannot remove a dot or shift the groups.
class AddressPatternValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (input.size() != kLength)
            return Invalid;
        for (int i = 0; i < kLength; ++i) {
            const QChar c = input[i];
            // isDigit alone would also let non-ASCII digits through; the unicode() < 128 test
            // keeps only 0 to 9.
            if (IsDotPosition(i) ? c != QLatin1Char('.') : !(c.isDigit() && c.unicode() < 128) && c != QLatin1Char(' '))
                return Invalid;
        }
        return Acceptable;
    }
};

}  // namespace

AddressEdit::AddressEdit(QWidget* parent) : QLineEdit(parent)
{
    // Blanks as wide as digits, so the groups line up as positions: the
    // system's fixed-pitch family; the size stays the page's.
    QFont fixed;
    fixed.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    fixed.setStyleHint(QFont::TypeWriter);
    setFont(fixed);
    setMaxLength(kLength);
    setValidator(new AddressPatternValidator(this));
    setText(QString::fromLatin1(limer::pages::kEmptyAddressField.data(), kLength));
}

void AddressEdit::setAddressText(const QString& text)
{
    setText(QString::fromStdString(limer::pages::LayAddressText(text.toStdString())));
}

void AddressEdit::putAt(int position, QChar c)
{
    QString t = text();
    t[position] = c;
    setText(t);
}

void AddressEdit::blankSelection()
{
    const int start = selectionStart();
    // The selection's start and length are read before setText, because setText clears the
    // selection.
    const int end = start + static_cast<int>(selectedText().size());
    QString t = text();
    for (int i = start; i < end; ++i)
        if (!IsDotPosition(i))
            t[i] = QLatin1Char(' ');
    setText(t);
    setCursorPosition(start);
}

void AddressEdit::moveToNextGroup()
{
    const int pos = cursorPosition();
    // Example: with "1  " in positions 0 to 2 and the caret at 1, groupStart is 0, the group
    // becomes "  1" and the caret goes to 4. A caret at 0, right after a dot, or at the end
    // changes nothing.
    if (pos == 0 || IsDotPosition(pos - 1) || pos >= kLength)
        return;  // already at the start of a group, or past the last one
    const int groupStart = (pos / 4) * 4;
    QString t = text();
    const QString group = t.mid(groupStart, 3).trimmed();
    t.replace(groupStart, 3, group.rightJustified(3, QLatin1Char(' ')));
    setText(t);
    // std::min keeps the caret at the field's end when the last group is left.
    setCursorPosition(std::min(groupStart + 4, kLength));
}

void AddressEdit::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        setAddressText(QGuiApplication::clipboard()->text());
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copy();
        blankSelection();
        return;
    }
    // Every edit here goes through setText, which clears QLineEdit's undo history, so Undo and
    // Redo are swallowed.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return;

    const QString typed = event->text();
    // c stays a null QChar when the key produces no text or several characters, so none of the
    // character tests below match it.
    const QChar c = typed.size() == 1 ? typed[0] : QChar();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));

    if (event->key() == Qt::Key_Backspace) {
        if (hasSelectedText()) {
            blankSelection();
            return;
        }
        int pos = cursorPosition() - 1;
        // Example: Backspace with the caret at 4 skips the dot at 3, blanks position 2 and leaves
        // the caret at 2.
        if (pos >= 0 && IsDotPosition(pos))
            --pos;
        if (pos >= 0) {
            putAt(pos, QLatin1Char(' '));
            setCursorPosition(pos);
        }
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        if (hasSelectedText()) {
            blankSelection();
            return;
        }
        int pos = cursorPosition();
        if (IsDotPosition(pos))
            ++pos;
        if (pos < kLength) {
            putAt(pos, QLatin1Char(' '));
            setCursorPosition(pos);
        }
        return;
    }
    if (plain && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' '))) {
        if (hasSelectedText())
            blankSelection();
        int pos = cursorPosition();
        // Example: typing at caret 2 fills position 2 and moves the caret over the dot at 3 to 4.
        // With the caret at the end nothing is written.
        if (IsDotPosition(pos))
            ++pos;
        if (pos < kLength) {
            putAt(pos, c);
            ++pos;
            if (IsDotPosition(pos))
                ++pos;
            setCursorPosition(pos);
        }
        return;
    }
    if (plain && (c == QLatin1Char('.') || c == QLatin1Char(','))) {
        moveToNextGroup();
        return;
    }
    if (plain && c.isPrint()) {
        return;  // a digit position takes nothing else
    }
    // Arrows, Home, End, Ctrl shortcuts such as copy and select-all, and other keys without a
    // single printable character reach QLineEdit.
    QLineEdit::keyPressEvent(event);
}
