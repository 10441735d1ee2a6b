#include "app/field_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <string>

#include "app/address_edit.h"
#include "app/typing_length.h"

using limer::pages::Field;
using limer::pages::Widget;

namespace {

constexpr int kEditHeight = 21;
constexpr int kButtonHeight = 25;
constexpr int kComboHeight = 22;
constexpr int kCheckHeight = 20;

// Numbers, dates and addresses look the same unshaped, and shaping them took
// a third of what showing a value read from the instrument costs. Names keep
// their shaping: some scripts (Arabic) are not legible without it.
template <class W>
W* WithoutShaping(W* field)
{
    QFont plain;  // only the strategy is set: the rest still comes from the page
    plain.setStyleStrategy(QFont::PreferNoShaping);
    field->setFont(plain);
    return field;
}

}  // namespace

QWidget* MakeFieldWidget(const Field& row, QWidget* box)
{
    const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
    const auto& at = row.place;
    switch (row.widget) {
    case Widget::LineEdit: {
        auto* edit = MakeNamedWidget<QLineEdit>(box, row.objectName, QRect(at.x, at.y, at.width, kEditHeight));
        if (row.filter != limer::pages::KeyFilter::None)  // a number
            WithoutShaping(edit);
        if (row.length.max > 0 && row.length.typingOnly)
            new TypingLengthLimit(edit, row.length.max);
        else if (row.length.max > 0)
            edit->setMaxLength(row.length.max);
        if (row.secret)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case Widget::AddressEdit:
        return MakeNamedWidget<AddressEdit>(box, row.objectName, QRect(at.x, at.y, at.width, kEditHeight));
    case Widget::ComboBox: {
        auto* combo = MakeNamedWidget<QComboBox>(box, row.objectName, QRect(at.x, at.y, at.width, kComboHeight));
        combo->setEditable(false);
        if (row.items) {
            for (const auto& entry : row.items())
                combo->addItem(QString::fromUtf8(entry.text));
        }
        combo->setMaxVisibleItems(combo->count());
        return combo;
    }
    case Widget::CheckBox: {
        auto* check = MakeNamedWidget<QCheckBox>(box, row.objectName, QRect(at.x, at.y, at.width, kCheckHeight));
        check->setText(caption);
        return check;
    }
    case Widget::TimePicker: {
        auto* picker =
            WithoutShaping(MakeNamedWidget<QTimeEdit>(box, row.objectName, QRect(at.x, at.y, at.width, kComboHeight)));
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return picker;
    }
    case Widget::DatePicker: {
        auto* picker =
            WithoutShaping(MakeNamedWidget<QDateEdit>(box, row.objectName, QRect(at.x, at.y, at.width, kComboHeight)));
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        picker->setCalendarPopup(true);
        return picker;
    }
    case Widget::Button: {
        // A button stands centred on its row.
        auto* button = MakeNamedWidget<QPushButton>(
            box, row.objectName, QRect(at.x, at.y - (kButtonHeight - kEditHeight) / 2, at.width, kButtonHeight));
        button->setText(caption);
        button->setAutoDefault(false);
        return button;
    }
    }
    return nullptr;
}

bool ShowFieldValue(QWidget* widget, const limer::pages::FieldValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        const QString shown = QString::fromStdString(*text);
        if (auto* address = qobject_cast<AddressEdit*>(widget)) {
            address->setAddressText(shown);
            return true;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            ShowLineText(edit, shown);
            return true;
        }
    } else if (const auto* index = std::get_if<int>(&value)) {
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->setCurrentIndex(*index);
            return true;
        }
    } else if (const auto* checked = std::get_if<bool>(&value)) {
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(*checked);
            return true;
        }
    }
    return false;
}

void ShowLineText(QLineEdit* edit, const QString& text)
{
    const bool asSetTextLeavesIt = edit->text() == text && edit->cursorPosition() == text.size()
                                   && !edit->hasSelectedText() && !edit->isUndoAvailable() && !edit->isRedoAvailable()
                                   && !edit->isModified() && !edit->hasFocus();
    if (!asSetTextLeavesIt)
        edit->setText(text);
}
