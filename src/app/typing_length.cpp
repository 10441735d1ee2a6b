/*
 * Lets the program's own text through whole and limits only the operator's growth.
 */
#include "app/typing_length.h"

#include <QLineEdit>

TypingLengthLimit::TypingLengthLimit(QLineEdit* edit, int limit)
    : QValidator(edit), edit_(edit), limit_(limit), shown_(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { shown_ = text; });
}

QValidator::State TypingLengthLimit::validate(QString& input, int&) const
{
    // Example with a limit of 8 and a 12-character text read from the instrument: deleting down to
    // 11 characters is accepted, typing a 13th is not.
    if (!edit_->isModified() || input.size() <= limit_ || input.size() <= shown_.size())
        return Acceptable;
    return Invalid;
}
