// The operator's keys as the X server delivers them (the key, its modifiers
// and its text, as Qt's X11 platform passes them on): editing keys and
// clipboard shortcuts in the filtered fields, typing over a selection, and
// Enter on a focused button.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "app_fixture.h"

namespace {

// One key event as the test sends it: name is only used in failure messages; key, mods and text go
// into the event.
struct XKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
};

// A Ctrl+letter shortcut whose text is the control character that comes with it, such as 0x03 for
// ctrl+c below.
XKey Ctrl(const char* name, Qt::Key key, char16_t code)
{
    return {name, key, Qt::ControlModifier, QString(QChar(code))};
}

// Recorded from xdotool key presses on a line edit under Xvfb.
const XKey kDelete{"Delete", Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f))};
const XKey kBackspace{"BackSpace", Qt::Key_Backspace, Qt::NoModifier, QString(QChar(0x08))};
// Navigation keys carry no text; only Delete, BackSpace, the Ctrl shortcuts and printable keys do.
const XKey kHome{"Home", Qt::Key_Home, Qt::NoModifier, {}};
const XKey kEnd{"End", Qt::Key_End, Qt::NoModifier, {}};
const XKey kLeft{"Left", Qt::Key_Left, Qt::NoModifier, {}};
const XKey kRight{"Right", Qt::Key_Right, Qt::NoModifier, {}};
const XKey kShiftHome{"shift+Home", Qt::Key_Home, Qt::ShiftModifier, {}};
const XKey kShiftEnd{"shift+End", Qt::Key_End, Qt::ShiftModifier, {}};
const XKey kShiftLeft{"shift+Left", Qt::Key_Left, Qt::ShiftModifier, {}};
const XKey kShiftRight{"shift+Right", Qt::Key_Right, Qt::ShiftModifier, {}};
const XKey kShiftInsert{"shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, {}};
const XKey kCtrlA = Ctrl("ctrl+a", Qt::Key_A, 0x01);
const XKey kCtrlC = Ctrl("ctrl+c", Qt::Key_C, 0x03);
const XKey kCtrlV = Ctrl("ctrl+v", Qt::Key_V, 0x16);
const XKey kCtrlX = Ctrl("ctrl+x", Qt::Key_X, 0x18);
const XKey kCtrlZ = Ctrl("ctrl+z", Qt::Key_Z, 0x1a);
// Return and keypad Enter both carry "\r"; they differ in key code and in KeypadModifier.
const XKey kReturn{"Return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
const XKey kKeypadEnter{"KP_Enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")};
const XKey kSpace{"space", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")};
// Keypad minus has the same key and text as the main minus but adds KeypadModifier, so the filter
// sees that combination too.
const XKey kKeypadMinus{"KP_Subtract", Qt::Key_Minus, Qt::KeypadModifier, QStringLiteral("-")};

// A printable key as X delivers it: its character is its text.
XKey Typed(QChar c)
{
    // XKey stores only a pointer to its name, so each name's bytes are kept here for the rest of
    // the run; the vector is never cleared.
    static std::vector<QByteArray> names;  // keeps the names alive for the messages
    names.push_back(QString(c).toUtf8());
    // Digits map to Key_0 plus their value ('7' gives Key_7), the three punctuation marks to their
    // own keys, and letters to the code of their capital ('e' gives Key_E).
    const Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                        : c == u'-' ? Qt::Key_Minus
                        : c == u'.' ? Qt::Key_Period
                        : c == u',' ? Qt::Key_Comma
                                    : Qt::Key(c.toUpper().unicode());
    return {names.back().constData(), key, Qt::NoModifier, QString(c)};
}

// One key per character, in order: "-45" becomes '-', '4', '5'.
std::vector<XKey> TypedText(const QString& text)
{
    std::vector<XKey> keys;
    for (const QChar c : text)
        keys.push_back(Typed(c));
    return keys;
}

// QTest::Click sends a press and then a release, both carrying the key's text and modifiers.
void Press(QWidget* w, const XKey& k) { QTest::sendKeyEvent(QTest::Click, w, k.key, k.text, k.mods); }

void Press(QWidget* w, const std::vector<XKey>& keys)
{
    for (const XKey& k : keys)
        Press(w, k);
}

// The key names joined with single spaces, for failure messages.
std::string Names(const std::vector<XKey>& keys)
{
    std::string out;
    for (const XKey& k : keys)
        out += std::string(out.empty() ? "" : " ") + k.name;
    return out;
}

// Every field the first test runs its whole table over; their filters differ, but the editing keys
// must act the same in each.
const char* const kFilteredFields[] = {
    "EditDeviceNumber", "EditTempOffset",     "EditTempSlope",      "EditTempCoeffA1", "EditTempCoeffB1",
    "EditTempCoeffC1",  "EditTempCoeffAlfa1", "EditHumiOffset",     "EditHumiSlope",   "EditHumiCoeffA1",
    "EditHumiCoeffB1",  "EditHumiCoeffC1",    "EditHumiCoeffAlfa1", "EditPressOffset", "EditPressSlope",
    "EditTLimitMin",    "EditTLimitMax",      "EditRHLimitMin",     "EditRHLimitMax",
};

class OperatorKeys : public AppFixture {
protected:
    // The window is shown and exposed before any key is sent, so the keys reach widgets in a shown
    // window.
    void SetUp() override
    {
        startWindow(U"18000001");
        tick();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Each call resets the text and focus, so cases do not depend on one another.
    QLineEdit* field(const char* name, const QString& text)
    {
        auto* edit = control<QLineEdit>(name);
        edit->setText(text);  // the caret at the end
        edit->setFocus();
        return edit;
    }
    // Decimal separator of the system locale, so the cases hold whichever separator the locale
    // uses.
    static QString sep() { return QLocale::system().decimalPoint(); }
};

// Editing keys and clipboard shortcuts are the line edit's own in every
// filtered field, whatever its filter.
TEST_F(OperatorKeys, EditingKeysAndClipboardShortcutsWorkInEveryFilteredField)
{
    struct Case {
        std::vector<XKey> keys;
        QString shown;
        // A null QString, as in {}, skips the clipboard check; an empty one would demand an empty
        // clipboard.
        QString clipboard;  // null: not looked at
    };
    const Case cases[] = {
        {{kHome, kDelete}, QStringLiteral("30"), {}},
        {{kBackspace}, QStringLiteral("-3"), {}},
        {{kHome, kRight, kDelete}, QStringLiteral("-0"), {}},
        {{kLeft, kLeft, kBackspace}, QStringLiteral("30"), {}},
        {{kShiftHome, kDelete}, QString(), {}},
        {{kHome, kShiftRight, kShiftRight, kBackspace}, QStringLiteral("0"), {}},
        {{kHome, kShiftEnd, kCtrlX}, QString(), QStringLiteral("-30")},
        {{kCtrlA, kCtrlC, kEnd, kCtrlV}, QStringLiteral("-30-30"), QStringLiteral("-30")},
        {{kShiftLeft, kCtrlC, kHome, kShiftInsert}, QStringLiteral("0-30"), QStringLiteral("0")},
        {{kHome, kDelete, kCtrlZ}, QStringLiteral("-30"), {}},
    };
    for (const char* name : kFilteredFields) {
        for (const Case& c : cases) {
            // Cleared first so text copied in an earlier case cannot satisfy this case's clipboard
            // check.
            QApplication::clipboard()->clear();
            // Every case starts from "-30" with the caret after the 0. For example, Left, Left,
            // BackSpace moves the caret to just after '-' and removes it, leaving "30".
            QLineEdit* edit = field(name, QStringLiteral("-30"));
            Press(edit, c.keys);
            EXPECT_EQ(edit->text().toStdString(), c.shown.toStdString()) << name << ": " << Names(c.keys);
            if (!c.clipboard.isNull()) {
                EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.clipboard.toStdString())
                    << name << ": " << Names(c.keys);
            }
        }
    }
}

// The filter decides on the text as it will be once the key has replaced
// the selection: for the minus sign and for the decimal separator alike.
TEST_F(OperatorKeys, TypingOverASelectionIsJudgedOnTheTextThatWillBe)
{
    struct Case {
        const char* field;
        QString start;
        std::vector<XKey> keys;
        QString shown;
    };
    const QString s = sep();
    // The separator the locale does not use. The table expects it, typed over a whole selection,
    // to come out as the locale's own; typed over the last digit of "1,25" (where ',' is the
    // locale's) it would make a second separator, so the text stays "1,25".
    const QString other = s == QStringLiteral(".") ? QStringLiteral(",") : QStringLiteral(".");
    // Joins two key sequences; the first is taken by value so it can be extended and returned.
    auto then = [](std::vector<XKey> a, const std::vector<XKey>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Worked case: in "-30", Home then Shift+Right twice selects "-3", and the typed '-' replaces
    // it to give "-0". Shift+Left twice from the end selects "30", and a '-' there would follow
    // the kept '-', so it is refused.
    const Case cases[] = {
        // The whole text selected: its minus and separator go with it.
        {"EditTLimitMin", QStringLiteral("-30"), then({kCtrlA}, TypedText(QStringLiteral("-45"))),
         QStringLiteral("-45")},
        {"EditTLimitMax", QStringLiteral("-30"), then({kHome, kShiftEnd}, TypedText(QStringLiteral("-45"))),
         QStringLiteral("-45")},
        {"EditTempOffset", QStringLiteral("-30"), {kCtrlA, kKeypadMinus}, QStringLiteral("-")},
        {"EditTempOffset", QStringLiteral("1") + s + QStringLiteral("5"),
         then({kCtrlA}, TypedText(other + QStringLiteral("7"))), s + QStringLiteral("7")},
        {"EditRHLimitMax", QStringLiteral("99") + s + QStringLiteral("5"),
         then({kCtrlA}, TypedText(s + QStringLiteral("5"))), s + QStringLiteral("5")},
        // Part of the text selected: only what goes with the selection counts.
        {"EditTLimitMin", QStringLiteral("-30"),
         then({kHome, kShiftRight, kShiftRight}, TypedText(QStringLiteral("-"))), QStringLiteral("-0")},
        {"EditTLimitMin", QStringLiteral("-30"), then({kShiftLeft, kShiftLeft}, TypedText(QStringLiteral("-"))),
         QStringLiteral("-30")},
        {"EditTempSlope", QStringLiteral("1") + s + QStringLiteral("25"),
         then({kEnd, kShiftLeft, kShiftLeft, kShiftLeft}, TypedText(other + QStringLiteral("5"))),
         QStringLiteral("1") + s + QStringLiteral("5")},
        {"EditTempSlope", QStringLiteral("1") + s + QStringLiteral("25"), then({kEnd, kShiftLeft}, TypedText(other)),
         QStringLiteral("1") + s + QStringLiteral("25")},
        // The filters still refuse what they refuse.
        {"EditRHLimitMin", QStringLiteral("30"), then({kCtrlA}, TypedText(QStringLiteral("-45"))),
         QStringLiteral("45")},
        {"EditDeviceNumber", QStringLiteral("12"),
         then({kCtrlA}, TypedText(QStringLiteral("-4") + s + QStringLiteral("5"))), QStringLiteral("45")},
        {"EditTLimitMin", QStringLiteral("-30"), then({kCtrlA}, {kSpace, Typed(u'e'), Typed(u'7')}),
         QStringLiteral("7")},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = field(c.field, c.start);
        Press(edit, c.keys);
        EXPECT_EQ(edit->text().toStdString(), c.shown.toStdString())
            << c.field << " \"" << c.start.toStdString() << "\": " << Names(c.keys);
    }
}

// Return and keypad Enter press a focused push button as Space does.
TEST_F(OperatorKeys, EnterOnAFocusedButtonPressesIt)
{
    // Each of the three keys is tried on the two buttons, with their effects checked anew each
    // time.
    for (const XKey& key : {kReturn, kKeypadEnter, kSpace}) {
        SCOPED_TRACE(key.name);
        // "По умолчанию" puts the page's defaults back.
        control<QLineEdit>("EditTLimitMin")->setText(QStringLiteral("5"));
        auto* fill = control<QPushButton>("ButtonLogDefault");
        fill->setFocus();
        Press(fill, key);
        EXPECT_EQ(control<QLineEdit>("EditTLimitMin")->text(), QStringLiteral("-30"));

        // "Сохранить" saves.
        auto* save = control<QPushButton>("ButtonLogWriteAll");
        save->setFocus();
        // Only the messages added by this press are compared.
        const qsizetype before = messages().size();
        Press(save, key);
        // Waits for the save to finish before reading its message.
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(messages().mid(before),
                  QStringList{QStringLiteral("Запись настроек для регистратора данных успешно выполнена")});
    }

    // Held down, the key presses once; with Ctrl or Shift it presses nothing.
    auto* save = control<QPushButton>("ButtonLogWriteAll");
    QSignalSpy clicks(save, &QPushButton::clicked);
    // One press, three auto-repeated presses (the last argument marks the repeat), then one
    // release: a single click is expected.
    QTest::sendKeyEvent(QTest::Press, save, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(save, &repeat);
    }
    QTest::sendKeyEvent(QTest::Release, save, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
    // These two presses must not click, so the count still stays at 1.
    Press(save, {"ctrl+Return", Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r")});
    Press(save, {"shift+Return", Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r")});
    EXPECT_EQ(clicks.count(), 1);
    // Lets the save started by the one click finish before the fixture tears down.
    ASSERT_TRUE(waitForIdle());
}

// Every push button of every page takes Return.
TEST_F(OperatorKeys, EveryButtonTakesReturn)
{
    // Each of the three deferred operations is answered at once with done(true), so the buttons
    // that start them finish without waiting.
    for (const Deferred d : {Deferred::WiFiRead, Deferred::LoggerRead, Deferred::Erase})
        operations().setDeferred(d, [](OperationRunner::DeferredDone done) { done(true); });
    // findChildren collects buttons on every page, including pages not shown, and each must still
    // be enabled.
    const QList<QPushButton*> buttons = window_->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QPushButton* button : buttons) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QSignalSpy clicks(button, &QPushButton::clicked);
        Press(button, kReturn);
        EXPECT_EQ(clicks.count(), 1) << button->objectName().toStdString();
        ASSERT_TRUE(waitForIdle());
        // Up to three busy ticks are allowed for a button's work to end; the window must be idle
        // before the next button is pressed.
        for (int i = 0; i < 3 && busy(); ++i)
            busyTick();
        ASSERT_FALSE(busy());
    }
}

}  // namespace
