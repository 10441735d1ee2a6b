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
#include "pages/settings.h"

namespace pages = limer::pages;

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

QWidget* MakeFieldWidget(const Control& row, QWidget* box)
{
    const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
    const auto& at = row.place;
    switch (row.widget) {
    case Widget::LineEdit: {
        auto* edit = MakeNamedWidget<QLineEdit>(box, row.objectName, QRect(at.x, at.y, at.width, kEditHeight));
        if (row.filter != KeyFilter::None)  // a number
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
        const pages::Setting& setting = pages::SettingOf(std::get<pages::SettingId>(row.key));
        for (const auto& entry : setting.choices())
            combo->addItem(QString::fromUtf8(entry.text));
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

bool ShowSettingValue(const Control& control, QWidget* widget, const pages::SettingValue& value, char32_t separator)
{
    if (const auto* number = std::get_if<pages::RawValue>(&value)) {
        const auto* setting = std::get_if<pages::SettingId>(&control.key);
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (!setting || !edit)
            return false;
        ShowLineText(edit, QString::fromStdString(
                               pages::RawToSettingText(pages::SettingOf(*setting), number->raw(), separator)));
        return true;
    }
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
    } else if (const auto* choice = std::get_if<pages::Choice>(&value)) {
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->setCurrentIndex(choice->entry);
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

void TakeSettingValue(const Control& control, const QWidget* widget, pages::SettingValues& values, char32_t separator)
{
    const auto* id = std::get_if<pages::SettingId>(&control.key);
    if (!id)
        return;
    switch (control.widget) {
    case Widget::LineEdit:
    case Widget::AddressEdit: {
        std::string text = static_cast<const QLineEdit*>(widget)->text().toStdString();
        if (pages::SettingOf(*id).kind == pages::SettingKind::Number)
            values[*id] = pages::TypedNumber{std::move(text), separator};
        else
            values[*id] = std::move(text);
        return;
    }
    case Widget::ComboBox:
        values[*id] = pages::Choice{static_cast<const QComboBox*>(widget)->currentIndex()};
        return;
    case Widget::CheckBox:
        values[*id] = static_cast<const QCheckBox*>(widget)->isChecked();
        return;
    case Widget::TimePicker:
    case Widget::DatePicker: {
        // The clock is one setting shown by two pickers: each gives its part.
        const auto at = values.try_emplace(*id, pages::ClockDateTime{}).first;
        auto& clock = std::get<pages::ClockDateTime>(at->second);
        if (control.widget == Widget::TimePicker) {
            const QTime time = static_cast<const QTimeEdit*>(widget)->time();
            clock.hour = time.hour(), clock.minute = time.minute(), clock.second = time.second();
        } else {
            const QDate date = static_cast<const QDateEdit*>(widget)->date();
            clock.year = date.year(), clock.month = date.month(), clock.day = date.day();
        }
        return;
    }
    case Widget::Button:
        return;
    }
}

void ShowLineText(QLineEdit* edit, const QString& text)
{
    const bool asSetTextLeavesIt = edit->text() == text && edit->cursorPosition() == text.size()
                                   && !edit->hasSelectedText() && !edit->isUndoAvailable() && !edit->isRedoAvailable()
                                   && !edit->isModified() && !edit->hasFocus();
    if (!asSetTextLeavesIt)
        edit->setText(text);
}
