// A length limit for what the operator types or pastes into a line edit.
// QLineEdit::setMaxLength also cuts text put in by the program, so a value
// read back from the instrument would show cut and be saved cut. This limit
// looks only at the operator's edits (textEdited), never at setText.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

class TypingLengthLimit : public QObject {
public:
    TypingLengthLimit(QLineEdit* edit, int limit);

private:
    // An edit may not make the text longer than the limit; it may shorten a
    // longer text that the program put in.
    void edited(const QString& text);

    QLineEdit* edit_;
    int limit_;
    QString shown_;  // the text before the edit being judged
    int cursor_ = 0;
};
