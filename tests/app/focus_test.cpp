// Where the keyboard focus is after an operation: back on the button that
// started a deferred one, and in the field at fault, its text selected, after
// a refused save.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app_fixture.h"

namespace {

// Each test starts on a window that already has the instrument found and that is active. Without
// an active window no widget holds the focus, and every hasFocus check would fail.
class Focus : public AppFixture {
protected:
    void SetUp() override
    {
        startWindow(U"18000001");
        tick();
        window_->toggleServicePages();
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    QString focusName() const
    {
        QWidget* f = QApplication::focusWidget();
        // Reports "(none)" when nothing has the focus, so a failure message still names something.
        return f ? f->objectName() : QStringLiteral("(none)");
    }
};

TEST_F(Focus, ReturnsToTheButtonThatStartedADeferredOperation)
{
    struct Case {
        const char* page;
        const char* button;
        int ticks;  // of the busy timer until the busy state ends
    };
    // The erase stays busy for three ticks of the busy timer, while each read ends after one.
    const Case cases[] = {
        {"TabSheet1", "ButtonLogReadAll", 1},
        {"TabSheet1", "ButtonLogMemErase", 3},
        {"TabSheet2", "ButtonWiFiReadAll", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        tabs()->setCurrentWidget(control(c.page));
        auto* button = control<QPushButton>(c.button);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_TRUE(busy());
        EXPECT_FALSE(button->hasFocus());  // disabled, it lost the focus
        for (int i = 0; i < c.ticks; ++i) {
            busyTick();
            // The device work of each tick has to finish before the next tick, otherwise the busy
            // state would not end on time.
            ASSERT_TRUE(waitForIdle());
        }
        ASSERT_FALSE(busy());
        // The focus has to come back only once the busy state is over.
        EXPECT_TRUE(button->hasFocus()) << "focus on " << focusName().toStdString();
    }
}

TEST_F(Focus, ARefusedSaveSelectsTheFieldAtFault)
{
    struct Case {
        const char* page;
        const char* field;
        const char* text;
        const char* save;
        bool box;  // refused with the conversion's box, else with a log line
    };
    // Each text is refused for a different reason: out of range ("1000", "70000"), empty, or not a
    // number ("abc", "x"). Only the conversion failures raise the box.
    const Case cases[] = {
        {"TabSheet1", "EditTLimitMax", "1000", "ButtonLogWriteAll", false},
        {"TabSheet1", "EditRHLimitMin", "abc", "ButtonLogWriteAll", true},
        {"TabSheet2", "EditPort", "70000", "ButtonWiFiWriteAll", false},
        {"TabSheet2", "MaskEditMask", "", "ButtonWiFiWriteAll", false},
        {"TabSheet3", "EditDeviceNumber", "", "ButtonDeviceNumberWrite", true},
        {"TabSheet4", "EditTempSlope", "abc", "ButtonTempSlopeWrite", true},
        {"TabSheet5", "EditHumiCoeffB2", "x", "ButtonHumiWriteAll", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        tabs()->setCurrentWidget(control(c.page));
        auto* field = control<QLineEdit>(c.field);
        const QString before = field->text();
        field->setText(QString::fromUtf8(c.text));
        const int lines = logCount();
        const qsizetype boxes = errors_.size();
        auto* save = control<QPushButton>(c.save);
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        ASSERT_TRUE(waitForIdle());
        // Exactly one of the two channels grows, and by one: a box case adds one error and no log
        // line, any other case one log line.
        EXPECT_EQ(errors_.size() - boxes, c.box ? 1 : 0);
        EXPECT_EQ(logCount() - lines, c.box ? 0 : 1);
        EXPECT_TRUE(field->hasFocus()) << "focus on " << focusName().toStdString();
        // The whole text is selected, so the operator's next keystroke replaces it.
        EXPECT_EQ(field->selectedText(), field->text());
        // The refused text stays in the field and is not put back to the old value.
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));
        // Restoring the text matters because the next case may save through the same page. For
        // example, the EditRHLimitMin case would otherwise also be refused over the "1000" still
        // in EditTLimitMax.
        field->setText(before);
    }
}

}  // namespace
