/*
 * Builds Qt widgets from the presentation table's rows and moves setting values between those
 * widgets and the page logic's value map. MakeFieldWidget creates the widget through MakeWidget,
 * then adds any spoken name and description. ShowSettingValue chooses its branch by the value's
 * alternative and checks the widget with qobject_cast. TakeSettingValue chooses by the control's
 * widget kind and casts statically, so the widget passed must be the one made for that control.
 * Numbers go out and come back with the decimal separator that DecimalSeparator reads from the
 * locale.
 */
#include "app/field_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>

#include "app/address_edit.h"
#include "app/numeric_key_filter.h"
#include "app/typing_length.h"
#include "pages/settings.h"

namespace pages = limer::pages;

namespace {

// The new widget is owned by parent through Qt's object tree. The name is read as Latin-1 because
// the table's object names are plain ASCII.
template <class W>
W* Named(QWidget* parent, const Control& row)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(row.objectName));
    return w;
}

// A wheel turned over a list or a picker the operator is not working in
// changes nothing (one notch over the time picker used to set the
// instrument's clock an hour wrong): it passes on to the page, and a wheel
// does not take the focus either.
class WheelNeedsFocus : public QObject {
public:
    // StrongFocus takes focus by click or Tab only, not by wheel. The filter is a child of the
    // widget, so it is destroyed with the widget.
    explicit WheelNeedsFocus(QWidget* w) : QObject(w)
    {
        w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a widget without focus loses its wheel. Once focused, the list or picker scrolls as
        // usual through the default path below.
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            event->ignore();  // ignored, the wheel goes on to the parent
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Tab leaves the picker for the next control, as from any other field; the
// arrow keys move between its sections.
template <class Base>
class Picker : public Base {
public:
    using Base::Base;

protected:
    // Calling QWidget's version skips QDateTimeEdit's own, which would spend Tab on moving between
    // the time or date sections.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

QWidget* MakeWidget(const Control& row, QWidget* parent);

}  // namespace

QWidget* MakeFieldWidget(const Control& row, QWidget* parent)
{
    QWidget* w = MakeWidget(row, parent);
    if (!w)
        return w;
    // Only rows with a spoken name or description override them. Others keep what Qt derives from
    // the caption or a buddy label.
    if (row.spoken.name)
        w->setAccessibleName(QString::fromUtf8(row.spoken.name));
    if (row.spoken.description)
        w->setAccessibleDescription(QString::fromUtf8(row.spoken.description));
    return w;
}

namespace {

QWidget* MakeWidget(const Control& row, QWidget* parent)
{
    const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
    switch (row.widget) {
    case Widget::LineEdit: {
        auto* edit = Named<QLineEdit>(parent, row);
        // DecimalSeparator is passed uncalled, as the function itself, not a separator read now.
        if (row.filter != KeyFilter::None)
            new NumericKeyFilter(edit, row.filter, DecimalSeparator);
        // A typing-only limit uses a validator, because setMaxLength would also cut text set by
        // the program. A port read back as 123456 would then show as 12345.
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
        new WheelNeedsFocus(combo);
        combo->setEditable(false);
        // std::get throws if a combo-box row's key is a button. Items follow choices() order, so
        // an item's index is the entry number that Choice carries both ways.
        const pages::Setting& setting = pages::SettingOf(std::get<pages::SettingId>(row.key));
        for (const auto& entry : setting.choices())
            combo->addItem(QString::fromUtf8(entry.text));
        // Every choice shows in the popup without a scroll bar.
        combo->setMaxVisibleItems(combo->count());
        return combo;
    }
    case Widget::CheckBox: {
        auto* check = Named<QCheckBox>(parent, row);
        check->setText(caption);
        return check;
    }
    case Widget::TimePicker: {
        auto* picker = Named<Picker<QTimeEdit>>(parent, row);
        new WheelNeedsFocus(picker);
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return picker;
    }
    case Widget::DatePicker: {
        auto* picker = Named<Picker<QDateEdit>>(parent, row);
        new WheelNeedsFocus(picker);
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        picker->setCalendarPopup(true);
        return picker;
    }
    case Widget::Button: {
        auto* button = Named<QPushButton>(parent, row);
        button->setText(caption);
        // Not an auto-default, so Enter in a field of the page does not press this button.
        button->setAutoDefault(false);
        button->installEventFilter(new EnterPressesButton(button));
        return button;
    }
    }
    // Reached only for a Widget value outside the cases. MakeFieldWidget then returns this null
    // without touching it.
    return nullptr;
}

}  // namespace

bool ShowSettingValue(const Control& control, QWidget* widget, const pages::SettingValue& value, char32_t separator)
{
    // A raw number is shown only in a line edit for a setting, formatted by the setting's own
    // rules with the given separator. A button key or another widget gives false.
    if (const auto* number = std::get_if<pages::RawValue>(&value)) {
        const auto* setting = std::get_if<pages::SettingId>(&control.key);
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (!setting || !edit)
            return false;
        edit->setText(
            QString::fromStdString(pages::RawToSettingText(pages::SettingOf(*setting), number->raw(), separator)));
        return true;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        const QString shown = QString::fromStdString(*text);
        // AddressEdit is tried before QLineEdit, so an address always goes through setAddressText
        // and not plain setText.
        if (auto* address = qobject_cast<AddressEdit*>(widget)) {
            address->setAddressText(shown);
            return true;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setText(shown);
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
    // False whenever the value's kind does not match the widget, for example a flag sent to a line
    // edit or a list entry to a check box.
    return false;
}

void TakeSettingValue(const Control& control, const QWidget* widget, pages::SettingValues& values, char32_t separator)
{
    // Buttons hold no value and leave values untouched.
    const auto* id = std::get_if<pages::SettingId>(&control.key);
    if (!id)
        return;
    switch (control.widget) {
    case Widget::LineEdit:
    case Widget::AddressEdit: {
        // Both line edits and address edits are read as QLineEdit. The cast is unchecked, so
        // widget must be the one MakeFieldWidget made for this row.
        std::string text = static_cast<const QLineEdit*>(widget)->text().toStdString();
        // A number keeps the text as typed, paired with the separator, for the page logic to
        // parse. Every other kind stores the plain string.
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

char32_t DecimalSeparator()
{
    // toUcs4 turns the separator into one code point even when it is a surrogate pair. An empty
    // separator falls back to '.'.
    const QList<uint> point = QLocale::system().decimalPoint().toUcs4();
    return point.isEmpty() ? U'.' : static_cast<char32_t>(point.front());
}
