#include "app/numeric_key_filter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "pages/numeric.h"

namespace {

// What a key press types into a line edit, as the key filters judge it;
// empty for every other key. Editing keys bring a control character (on
// X11 Delete brings U+007F, Ctrl+V U+0016) or no text at all, and with Ctrl
// alone (Ctrl+Alt is AltGr on Windows) a line edit types nothing: those keys,
// the clipboard shortcuts among them, are the line edit's own.
QString TypedText(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    if (mods == Qt::ControlModifier || text.isEmpty() || text.front().category() == QChar::Other_Control)
        return {};
    return text;
}

char32_t Judge(KeyFilter filter, char32_t key, const std::string& before, char32_t separator)
{
    switch (filter) {
    case KeyFilter::None:
        return key;
    case KeyFilter::SignedFloat:
        return limer::pages::SignedFloatKeyPress(key, before, separator);
    case KeyFilter::UnsignedFloat:
        return limer::pages::UnsignedFloatKeyPress(key, before, separator);
    case KeyFilter::Digit:
        return limer::pages::DigitKeyPress(key);
    }
    return 0;
}

}  // namespace

NumericKeyFilter::NumericKeyFilter(QLineEdit* edit, KeyFilter filter, std::function<char32_t()> separator)
    : QObject(edit), edit_(edit), filter_(filter), separator_(std::move(separator))
{
    edit->installEventFilter(this);
}

bool NumericKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress)
        return filterKey(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

bool NumericKeyFilter::filterKey(QKeyEvent* event)
{
    const QString typed = TypedText(event);
    if (typed.isEmpty())
        return false;  // not a typed character: the line edit's own key
    QString text = edit_->text();
    if (edit_->hasSelectedText())
        text.remove(edit_->selectionStart(), edit_->selectedText().size());
    const char32_t separator = separator_();
    QString accepted;
    for (const char32_t key : typed.toUcs4()) {
        const char32_t result = Judge(filter_, key, text.toStdString(), separator);
        if (result != 0) {
            const QString part = QString::fromUcs4(&result, 1);
            accepted += part;
            text += part;  // where it goes does not matter to the filters
        }
    }
    if (accepted == typed)
        return false;  // the edit handles it as typed
    if (!accepted.isEmpty())
        edit_->insert(accepted);
    return true;  // dropped, or typed as replaced
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && enter && !key->isAutoRepeat() && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
