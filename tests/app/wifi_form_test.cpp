// The Wi-Fi page in the window: the address fields as the operator types
// into them, and what the handlers take from and put into the page.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/address_edit.h"
#include "app_fixture.h"
#include "device/packed_text.h"
#include "device/params.h"

namespace {

// Each case starts from an empty field with the caret at 0 and types the keys one at a time. Every
// expected text is four three-position groups joined by three dots, 15 characters in all, so a
// digit lands in a position and never moves a dot.
TEST(AddressField, TypingFillsPositionsAndKeepsTheDots)
{
    struct Case {
        const char* keys;
        const char* text;
        // clang-format off
    } cases[] = {
        {"192.168.1.101", "192.168.  1.101"},
        {"10.0.0.1", " 10.  0.  0.1  "},           // "." right-aligns the group it leaves
        {"1.2", "  1.2  .   .   "},
        {"192..168", "192.168.   .   "},           // a full group already moved on
        {"12a3", "123.   .   .   "},               // a letter takes no position
        {"1234567890123456", "123.456.789.012"},  // the field is full
    };
    // clang-format on
    for (const Case& c : cases) {
        AddressEdit edit;
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.text)) << c.keys;
    }
}

TEST(AddressField, ErasingBlanksPositionsButNeverTheDots)
{
    AddressEdit edit;
    edit.setAddressText(QStringLiteral("192.168.1.101"));
    // Caret 15 is the end of the 15-character text, so Backspace blanks the last digit and 101
    // becomes "10 ".
    edit.setCursorPosition(15);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("192.168.  1.10 "));
    // Caret 4 sits just after the first dot. Backspace skips the dot and blanks the 2 at position
    // 2, and the dot stays where it is.
    edit.setCursorPosition(4);
    QTest::keyClick(&edit, Qt::Key_Backspace);  // steps over the dot
    EXPECT_EQ(edit.text(), QStringLiteral("19 .168.  1.10 "));
    edit.setCursorPosition(7);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("19 .168.  1.10 "));  // the dot: the next position, a blank
    // Erasing a whole selection blanks every digit position and keeps all three dots in place.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("   .   .   .   "));
}

TEST(AddressField, PastePutsTheTextInLaidOut)
{
    AddressEdit edit;
    // The pasted text has blanks around it and one-digit groups. It comes in laid out with each
    // group right-aligned, and the blanks around it are dropped.
    QApplication::clipboard()->setText(QStringLiteral(" 10.0.0.1 "));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral(" 10.  0.  0.  1"));

    // Unlike the Ctrl+V above, an insert over the selection leaves the text exactly as it was.
    edit.selectAll();
    edit.insert(QStringLiteral("1.2.3.4"));  // as the context menu would: refused
    EXPECT_EQ(edit.text(), QStringLiteral(" 10.  0.  0.  1"));
}

TEST(AddressField, PutTextIsLaidOutInTheGroups)
{
    // A text already laid out is taken as it stands. A group of more than three digits, or one
    // with a letter, shows blank while the other groups still take their digits.
    struct Case {
        const char* in;
        const char* shown;
        // clang-format off
    } cases[] = {
        {"", "   .   .   .   "},
        {"192.168.1.101", "192.168.  1.101"},
        {"192.168.  1.101", "192.168.  1.101"},
        {"1234.1.1.1", "   .  1.  1.  1"},
        {"x.1.1.1", "   .  1.  1.  1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        AddressEdit edit;
        edit.setAddressText(QString::fromLatin1(c.in));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.in;
    }
}

TEST(AddressField, AnAddressReadAgainPutsTheCaretBackAtItsEnd)
{
    AddressEdit edit;
    // Setting the address puts the caret at the end, 15, even after it was moved to 4. The field
    // is left unmodified, so setting text is not marked as an operator's edit.
    edit.setAddressText(QStringLiteral("192.168.1.20"));
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
    edit.setCursorPosition(4);
    edit.setAddressText(QStringLiteral("192.168.1.20"));
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
    EXPECT_FALSE(edit.isModified());
}

class WiFiForm : public AppFixture {
protected:
    // Each test starts from a window whose loaded settings give the default network password, with
    // a simulated instrument plugged in and one tick run.
    void SetUp() override
    {
        LoadedSettings settings;
        settings.values.defaultNetPassword = QStringLiteral("pass-from-settings");
        startWindow({}, settings);
        instrument_ = plug(U"18000001");
        tick();
    }
    // The simulated instrument the page reads from and writes to. Tests set its parameters
    // directly and check what it holds or received.
    std::shared_ptr<limer::SimInstrument> instrument_;
};

TEST_F(WiFiForm, DefaultsThenSaveSendsThePageAndLogsTheAddresses)
{
    // The typed net name is there to show that Default overwrites it. The password comes from the
    // loaded settings.
    control<QLineEdit>("EditNetName")->setText(QStringLiteral("другая"));
    control<QPushButton>("ButtonWiFiDefault")->click();
    EXPECT_EQ(control<QLineEdit>("EditNetName")->text(), QStringLiteral("esp"));
    EXPECT_EQ(control<QLineEdit>("EditPassw")->text(), QStringLiteral("pass-from-settings"));
    EXPECT_EQ(control<AddressEdit>("MaskEditIPAddr")->text(), QStringLiteral("192.168.  1.101"));

    const int linesBefore = logCount();
    // Combo index 11 ends up as interval 12 on the instrument. The read test shows the same value
    // 12 selecting its "24 часа" item.
    control<QComboBox>("ComboBoxWiFiInterval")->setCurrentIndex(11);
    control<QPushButton>("ButtonWiFiWriteAll")->click();
    ASSERT_TRUE(waitForIdle());

    // Only the lines this save added: the three addresses without the blanks the fields show, then
    // the success line.
    const QStringList lines = logLines().mid(linesBefore);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("192.168.1.101"), QStringLiteral("255.255.255.0"),
                                            QStringLiteral("192.168.1.1")}));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" -> Запись настроек для Wi-Fi успешно выполнена")));
    EXPECT_EQ(instrument_->param(limer::paramWiFiInterval), 12);
    EXPECT_EQ(instrument_->text(limer::paramPassw, limer::kNameBlockBytes), "pass-from-settings");
    // One save applies the network settings once, and no log line anywhere may carry the password.
    EXPECT_EQ(instrument_->networkApplyCount(), 1);
    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("pass-from-settings")));
}

TEST_F(WiFiForm, ReadAllFillsThePageAndCompletes)
{
    // Values are put straight into the instrument, so the read has something to show that the page
    // did not already hold.
    instrument_->setText(limer::paramNetName, limer::kNameBlockBytes, "сеть");
    instrument_->setText(limer::paramIPAddr, limer::kAddressBlockBytes, "10.1.2.3");
    instrument_->setParam(limer::paramWiFiInterval, 12);
    instrument_->setParam(limer::paramPort, 502);
    const int linesBefore = logCount();
    control<QPushButton>("ButtonWiFiReadAll")->click();
    busyTick();
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(busy());
    EXPECT_EQ(control<QLineEdit>("EditNetName")->text(), QStringLiteral("сеть"));
    EXPECT_EQ(control<AddressEdit>("MaskEditIPAddr")->text(), QStringLiteral(" 10.  1.  2.  3"));
    EXPECT_EQ(control<QComboBox>("ComboBoxWiFiInterval")->currentText(), QStringLiteral("24 часа"));
    EXPECT_EQ(control<QLineEdit>("EditPort")->text(), QStringLiteral("502"));
    // A successful read adds no line to the event log, unlike the save above.
    EXPECT_EQ(logCount(), linesBefore);
}

TEST_F(WiFiForm, HighestPortReadBackShowsInFullAndIsSavedUnchanged)
{
    // 65535 is the top of the port range and exactly five digits. Changing the instrument's port
    // to 1 before saving shows that the save sends the field's value, not what the instrument
    // holds.
    instrument_->setParam(limer::paramPort, 65535);
    control<QPushButton>("ButtonWiFiReadAll")->click();
    busyTick();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(control<QLineEdit>("EditPort")->text(), QStringLiteral("65535"));
    instrument_->setParam(limer::paramPort, 1);
    control<QPushButton>("ButtonWiFiWriteAll")->click();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(instrument_->param(limer::paramPort), 65535);
}

// A port read back shows whole, however long: the save's check then refuses
// an out-of-range one instead of sending a cut value. The five-character
// limit holds for typing only.
TEST_F(WiFiForm, APortReadBackShowsWholeAndAnOutOfRangeOneIsRefused)
{
    // Each value is out of range in its own way: six digits, negative, and one above 65535. None
    // could be typed into the five-character field.
    for (const std::int32_t port : {100000, -12345, 65536}) {
        SCOPED_TRACE(port);
        instrument_->setParam(limer::paramPort, port);
        control<QPushButton>("ButtonWiFiReadAll")->click();
        for (int i = 0; i < 4 && busy(); ++i) {  // out of range: read again, then shown as read
            busyTick();
            ASSERT_TRUE(waitForIdle());
        }
        ASSERT_FALSE(busy());
        EXPECT_EQ(control<QLineEdit>("EditPort")->text(), QString::number(port));

        // Clearing the journal first makes received() hold only what this save sent, which must be
        // nothing.
        instrument_->clearJournal();
        control<QPushButton>("ButtonWiFiWriteAll")->click();
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(messages().last(), QStringLiteral("ОШИБКА! Порт задан не корректно!"));
        EXPECT_TRUE(instrument_->received().empty());
    }
}

TEST_F(WiFiForm, TheFiveCharacterLimitHoldsForTypingOnly)
{
    QLineEdit* port = control<QLineEdit>("EditPort");
    port->setText(QStringLiteral("100000"));  // as a read puts it
    port->setFocus();
    port->end(false);
    // At the end of a six-character text, the typed 7 is refused: the limit stops input even
    // though the text already exceeds it.
    QTest::keyClick(port, Qt::Key_7, Qt::NoModifier);
    EXPECT_EQ(port->text(), QStringLiteral("100000")) << "typing makes it no longer";
    QTest::keyClick(port, Qt::Key_Backspace);
    EXPECT_EQ(port->text(), QStringLiteral("10000")) << "erasing works on a long text";
    // Backspace leaves 1000. Of the typed 12 only the 1 fits, giving 10001 and dropping the 2.
    QTest::keyClick(port, Qt::Key_Backspace);
    QTest::keyClicks(port, QStringLiteral("12"));
    EXPECT_EQ(port->text(), QStringLiteral("10001"));

    port->clear();
    QTest::keyClicks(port, QStringLiteral("1234567"));
    EXPECT_EQ(port->text(), QStringLiteral("12345"));
    // Typing from empty stopped at five characters. A paste is only required to stay within five,
    // whatever part of 987654 it keeps.
    port->clear();
    QApplication::clipboard()->setText(QStringLiteral("987654"));
    QTest::keyClick(port, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(port->text().size() <= 5) << port->text().toStdString();
}

}  // namespace
