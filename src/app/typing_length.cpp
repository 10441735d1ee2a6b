#include "app/typing_length.h"

#include <QLineEdit>

TypingLengthLimit::TypingLengthLimit(QLineEdit* edit, int limit)
    : QObject(edit), edit_(edit), limit_(limit), shown_(edit->text())
{
    // textEdited comes before textChanged, so shown_ still holds the text
    // as it was when an edit is judged. The edit's own text is taken, not the
    // signal's: after a refused edit the signal still carries the refused text.
    connect(edit, &QLineEdit::textEdited, this, &TypingLengthLimit::edited);
    connect(edit, &QLineEdit::textChanged, this, [this] { shown_ = edit_->text(); });
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
        if (edit_->text() == shown_)
            cursor_ = now;
    });
}

void TypingLengthLimit::edited(const QString& text)
{
    if (text.size() <= limit_ || text.size() <= shown_.size())
        return;
    const QString before = shown_;
    const int cursor = cursor_;
    edit_->setText(before);
    edit_->setCursorPosition(cursor);
}
