// A length limit for what the operator types or pastes into a line edit.
// QLineEdit::setMaxLength also cuts text put in by the program, so a value
// read back from the instrument would show cut and be saved cut. This
// validator judges only the operator's edits.
#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

class TypingLengthLimit : public QValidator {
public:
    TypingLengthLimit(QLineEdit* edit, int limit);

    // An edit may not make the text longer than the limit; it may shorten a
    // longer text that the program put in. A text the program puts in
    // (QLineEdit::setText leaves the edit unmodified) is accepted whole.
    State validate(QString& input, int& position) const override;

private:
    QLineEdit* edit_;
    int limit_;
    QString shown_;  // the text as it stood before the edit being judged
};
