#include "app/field_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>

#include "app/address_edit.h"
#include "app/numeric_key_filter.h"
#include "app/typing_length.h"

using limer::pages::Field;
using limer::pages::Widget;

namespace {

template <class W>
W* Named(QWidget* parent, const Field& row)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(row.objectName));
    return w;
}

}  // namespace

QWidget* MakeFieldWidget(const Field& row, QWidget* parent)
{
    const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
    switch (row.widget) {
    case Widget::LineEdit: {
        auto* edit = Named<QLineEdit>(parent, row);
        if (row.filter != limer::pages::KeyFilter::None)
            new NumericKeyFilter(edit, row.filter, DecimalSeparator);
        if (row.length.max > 0 && row.length.typingOnly)
            edit->setValidator(new TypingLengthLimit(edit, row.length.max));
        else if (row.length.max > 0)
            edit->setMaxLength(row.length.max);
        if (row.secret)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case Widget::AddressEdit:
        return Named<AddressEdit>(parent, row);
    case Widget::ComboBox: {
        auto* combo = Named<QComboBox>(parent, row);
        combo->setEditable(false);
        if (row.items) {
            for (const auto& entry : row.items())
                combo->addItem(QString::fromUtf8(entry.text));
        }
        combo->setMaxVisibleItems(combo->count());
        return combo;
    }
    case Widget::CheckBox: {
        auto* check = Named<QCheckBox>(parent, row);
        check->setText(caption);
        return check;
    }
    case Widget::TimePicker: {
        auto* picker = Named<QTimeEdit>(parent, row);
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return picker;
    }
    case Widget::DatePicker: {
        auto* picker = Named<QDateEdit>(parent, row);
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        picker->setCalendarPopup(true);
        return picker;
    }
    case Widget::Button: {
        auto* button = Named<QPushButton>(parent, row);
        button->setText(caption);
        button->setAutoDefault(false);
        button->installEventFilter(new EnterPressesButton(button));
        return button;
    }
    }
    return nullptr;
}

char32_t DecimalSeparator()
{
    const QList<uint> point = QLocale::system().decimalPoint().toUcs4();
    return point.isEmpty() ? U'.' : static_cast<char32_t>(point.front());
}
