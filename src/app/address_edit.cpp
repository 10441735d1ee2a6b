#include "app/address_edit.h"

AddressEdit::AddressEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(15);
    setText(QStringLiteral("   .   .   .   "));
}

void AddressEdit::setAddressText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    QStringList groups;
    for (int i = 0; i < 4; ++i) {
        QString g = i < parts.size() ? parts[i].trimmed().left(3) : QString();
        groups << g.rightJustified(3, QLatin1Char(' '));
    }
    setText(groups.join(QLatin1Char('.')));
}
