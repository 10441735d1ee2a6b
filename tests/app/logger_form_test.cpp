// The data logger page in the window: what the page logic cannot see by
// itself — the clock following, the repeated deferred read across ticks,
// the erase line's timing and what the handlers take from the page.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QWheelEvent>
#include <functional>

#include "app/field_widgets.h"
#include "app_fixture.h"
#include "device/params.h"

namespace {

const QString kReadDone = QStringLiteral("Чтение настроек для регистратора данных успешно выполнено");
const QString kReadGaveUp = QStringLiteral("ОШИБКА! Прочитанные настройки регистратора данных недостоверны");
const QString kEraseDone = QStringLiteral("Отчистка всей памяти регистратора данных успешно выполнена");

class LoggerForm : public AppFixture {
protected:
    void SetUp() override
    {
        startWindow();
        instrument_ = plug(U"18000001");
        tick();
        window_->show();
    }
    // One tick of the busy indicator's timer with its device work done.
    void busyTickDone()
    {
        busyTick();
        ASSERT_TRUE(waitForIdle());
    }
    void setPickersQuietly(QDate date, QTime time)
    {
        const QSignalBlocker d(control<QDateEdit>("DatePickerRTC"));
        const QSignalBlocker t(control<QTimeEdit>("TimePickerRTC"));
        control<QDateEdit>("DatePickerRTC")->setDate(date);
        control<QTimeEdit>("TimePickerRTC")->setTime(time);
    }
    // The arrow key or wheel step (+1 up, -1 down) that changes a picker's
    // first section (the hour, the day) whatever the computer's clock shows:
    // up stops at 23 h and the month's last day, down at 0 h and the 1st.
    static int stepThatChanges(const QDateTimeEdit* picker)
    {
        const bool upperHalf =
            qobject_cast<const QTimeEdit*>(picker) ? picker->time().hour() >= 12 : picker->date().day() >= 15;
        return upperHalf ? -1 : +1;
    }
    // The operator steps the picker with an arrow key.
    static void stepByHand(QDateTimeEdit* picker)
    {
        QTest::keyClick(picker, stepThatChanges(picker) > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    std::shared_ptr<limer::SimInstrument> instrument_;
};

TEST_F(LoggerForm, ClockFollowingStopsOnAnOperatorChangeButNotOnItsOwnTick)
{
    setPickersQuietly(QDate(2001, 1, 1), QTime(1, 2, 3));
    clockTick();
    EXPECT_EQ(control<QDateEdit>("DatePickerRTC")->date(), QDate::currentDate());
    EXPECT_TRUE(clockTimer()->isActive());

    stepByHand(control<QDateEdit>("DatePickerRTC"));
    EXPECT_FALSE(clockTimer()->isActive());

    control<QPushButton>("ButtonLogDefault")->click();  // the defaults follow the clock again
    EXPECT_TRUE(clockTimer()->isActive());
    EXPECT_EQ(control<QDateEdit>("DatePickerRTC")->date(), QDate::currentDate());
}

// The pickers show whether they follow a clock or were set by hand, and
// both ways back to following (the defaults, a read) show it again.
TEST_F(LoggerForm, PickersSetByHandSayItUntilTheyFollowAgain)
{
    auto* time = control<QTimeEdit>("TimePickerRTC");
    auto* date = control<QDateEdit>("DatePickerRTC");
    const auto byHand = [&] {
        EXPECT_EQ(time->font().italic(), date->font().italic());
        EXPECT_EQ(time->toolTip(), date->toolTip());
        return time->font().italic() && time->toolTip().contains(QStringLiteral("вручную"));
    };
    const auto following = [&] { return !time->font().italic() && time->toolTip().isEmpty(); };
    ASSERT_TRUE(following());

    const std::pair<const char*, std::function<void()>> waysBack[] = {
        {"По умолчанию", [&] { control<QPushButton>("ButtonLogDefault")->click(); }},
        {"Прочитать",
         [&] {
             control<QPushButton>("ButtonLogReadAll")->click();
             busyTickDone();
         }},
    };
    for (const auto& [what, wayBack] : waysBack) {
        SCOPED_TRACE(what);
        stepByHand(time);
        EXPECT_FALSE(clockTimer()->isActive());
        EXPECT_TRUE(byHand());
        wayBack();
        EXPECT_TRUE(clockTimer()->isActive());
        EXPECT_TRUE(following());
    }
    // The window's font still reaches the pickers set by hand.
    stepByHand(date);
    QFont larger = window_->font();
    larger.setPointSize(larger.pointSize() * 2);
    window_->setFont(larger);
    EXPECT_EQ(time->font().pointSize(), larger.pointSize());
    EXPECT_TRUE(byHand());
}

// The wheel changes a list or a picker only while the operator works in it:
// over one without the keyboard focus it changes nothing and takes no focus.
TEST_F(LoggerForm, WheelChangesOnlyTheControlWithTheFocus)
{
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    const auto text = [](QWidget* w) {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->currentText();
        return static_cast<QAbstractSpinBox*>(w)->text();
    };
    for (const char* name : {"ComboBoxLogInterval", "TimePickerRTC", "DatePickerRTC"}) {
        SCOPED_TRACE(name);
        QWidget* w = control(name);
        control("ButtonLogDefault")->setFocus();
        clockTimer()->stop();  // the clock's own tick changes nothing under the test
        const QString before = text(w);
        const QPointF at(w->width() / 4.0, w->height() / 2.0);
        auto* picker = qobject_cast<QDateTimeEdit*>(w);
        const int notch = picker ? stepThatChanges(picker) * 120 : -120;
        // (A wheel event sent, not from the X server, reaches only its receiver;
        // e2e_atspi_input.py turns a real wheel.)
        const auto turn = [&] {
            QWheelEvent event(at, w->mapToGlobal(at), {}, {0, notch}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(w, &event);
        };
        turn();
        EXPECT_EQ(text(w), before);
        EXPECT_FALSE(w->hasFocus());
        w->setFocus();
        turn();
        EXPECT_NE(text(w), before);
    }
}

// Tab leaves a picker for the next control; the arrows move between its
// sections.
TEST_F(LoggerForm, TabLeavesThePickerAndArrowsMoveBetweenItsSections)
{
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    auto* time = control<QTimeEdit>("TimePickerRTC");
    time->setFocus();
    time->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(time->currentSection(), QDateTimeEdit::MinuteSection);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(control("DatePickerRTC")->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(time->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
}

TEST_F(LoggerForm, ClockFollowingStopsOnAClickOnThePicker)
{
    ASSERT_TRUE(clockTimer()->isActive());
    QTest::mouseClick(control<QTimeEdit>("TimePickerRTC"), Qt::LeftButton);
    EXPECT_FALSE(clockTimer()->isActive());
}

TEST_F(LoggerForm, CompletedReadSetsThePickersAndFollowsTheInstrumentsClock)
{
    instrument_->setClockReply(limer::ClockRecord{56, 34, 12, 7, 31, 12, 99});
    instrument_->setParam(limer::paramLogInterval, 12);
    control<QPushButton>("ButtonLogReadAll")->click();
    EXPECT_TRUE(busy());
    busyTickDone();
    EXPECT_FALSE(busy());
    EXPECT_TRUE(clockTimer()->isActive());
    EXPECT_EQ(control<QDateEdit>("DatePickerRTC")->date(), QDate(2099, 12, 31));
    EXPECT_EQ(control<QTimeEdit>("TimePickerRTC")->time(), QTime(12, 34, 56));
    EXPECT_EQ(control<QComboBox>("ComboBoxLogInterval")->currentText(), QStringLiteral("24 часа"));
    EXPECT_EQ(messages().last(), kReadDone);

    // The next tick moves the instrument's clock on, across the new year.
    QTest::qWait(1100);
    clockTick();
    const QDateTime shown(control<QDateEdit>("DatePickerRTC")->date(), control<QTimeEdit>("TimePickerRTC")->time());
    const qint64 elapsed = QDateTime(QDate(2099, 12, 31), QTime(12, 34, 56)).secsTo(shown);
    EXPECT_GE(elapsed, 1);
    EXPECT_LE(elapsed, 3);

    // An operator's change still stops the following for good.
    control<QTimeEdit>("TimePickerRTC")->setTime(QTime(1, 2, 3));
    EXPECT_FALSE(clockTimer()->isActive());
}

// Read, then save: the instrument's clock stays where it was instead of
// going back to the moment of the read.
TEST_F(LoggerForm, ReadThenSaveKeepsTheInstrumentsClock)
{
    const QDateTime behind = QDateTime::currentDateTime().addSecs(-3 * 3600);
    instrument_->setClockReply(limer::ClockRecord{
        static_cast<std::uint8_t>(behind.time().second()), static_cast<std::uint8_t>(behind.time().minute()),
        static_cast<std::uint8_t>(behind.time().hour()), static_cast<std::uint8_t>(behind.date().dayOfWeek()),
        static_cast<std::uint8_t>(behind.date().day()), static_cast<std::uint8_t>(behind.date().month()),
        static_cast<std::uint8_t>(behind.date().year() % 100)});
    control<QPushButton>("ButtonLogReadAll")->click();
    busyTickDone();
    ASSERT_EQ(messages().last(), kReadDone);
    clockTick();
    instrument_->clearJournal();
    control<QPushButton>("ButtonLogWriteAll")->click();
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(messages().last(), QStringLiteral("Запись настроек для регистратора данных успешно выполнена"));

    const limer::ClockRecord sent = limer::ReplyClock(instrument_->received().front());
    const QDateTime set(QDate(2000 + sent.year, sent.month, sent.day), QTime(sent.hour, sent.minute, sent.second));
    const qint64 drift = set.secsTo(QDateTime::currentDateTime().addSecs(-3 * 3600));
    EXPECT_GE(drift, -1);
    EXPECT_LE(drift, 2);
}

TEST_F(LoggerForm, ImplausibleReadIsRepeatedAtMostThreeTimesPerClick)
{
    instrument_->setParam(limer::paramLogInterval, 13);
    setPickersQuietly(QDate(2001, 1, 1), QTime(1, 2, 3));
    for (int round = 0; round < 2; ++round) {  // a new click counts afresh
        control<QPushButton>("ButtonLogReadAll")->click();
        const int linesBefore = static_cast<int>(messages().size());
        busyTickDone();
        busyTickDone();
        EXPECT_TRUE(busy()) << round;
        EXPECT_EQ(messages().size(), linesBefore) << round;
        busyTickDone();
        EXPECT_FALSE(busy()) << round;
        EXPECT_EQ(messages().mid(linesBefore), QStringList{kReadGaveUp}) << round;
    }
    EXPECT_EQ(control<QDateEdit>("DatePickerRTC")->date(), QDate(2001, 1, 1));  // untouched
    EXPECT_TRUE(clockTimer()->isActive());
}

// The window hands the read the series of the instrument it found: only
// instruments above series 23 have their critical levels read.
class LoggerFormSeries : public AppFixture {};

TEST_F(LoggerFormSeries, TheReadTakesTheLevelsOnlyFromInstrumentsAboveSeries23)
{
    struct Case {
        const char32_t* serial;
        int levelReads;
        const char* tLimitMin;  // with '.' for the separator
    };
    const Case cases[] = {{U"18000001", 1, "-12.5"}, {U"17000001", 0, "-30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tLimitMin);
        startWindow(c.serial);
        tick();
        auto instrument = instruments_.at("sim:0");
        instrument->setParam(limer::paramTLimitMin, -125);
        instrument->clearJournal();
        control<QPushButton>("ButtonLogReadAll")->click();
        busyTick();
        ASSERT_TRUE(waitForIdle());
        EXPECT_FALSE(busy());
        EXPECT_EQ(messages().last(), kReadDone);
        int reads = 0;
        for (const limer::Report& r : instrument->received())
            reads += r[1] == limer::cmdReadParam && limer::GetU16(r, 2) == limer::paramTLimitMin;
        EXPECT_EQ(reads, c.levelReads);
        const char32_t sep = DecimalSeparator();
        EXPECT_EQ(control<QLineEdit>("EditTLimitMin")->text(),
                  QString::fromLatin1(c.tLimitMin).replace(QLatin1Char('.'), QString::fromUcs4(&sep, 1)));
        window_.reset();
    }
}

TEST_F(LoggerForm, EraseLineComesWhenTheEraseHasGoneThrough)
{
    control<QPushButton>("ButtonLogMemErase")->click();
    EXPECT_FALSE(messages().contains(kEraseDone));
    EXPECT_EQ(instrument_->eraseCount(), 0);
    busyTickDone();
    EXPECT_EQ(instrument_->eraseCount(), 1);
    EXPECT_EQ(messages().last(), kEraseDone);
    busyTickDone();
    EXPECT_TRUE(busy());
    busyTickDone();
    EXPECT_FALSE(busy());
    EXPECT_EQ(messages().count(kEraseDone), 1);
}

TEST_F(LoggerForm, SaveTakesThePageAsItStands)
{
    control<QComboBox>("ComboBoxLogInterval")->setCurrentIndex(3);
    control<QCheckBox>("CheckBoxPressureLog")->setChecked(true);
    control<QCheckBox>("CheckBoxHumidityLog")->setChecked(false);
    control<QLineEdit>("EditTLimitMin")->setText(QStringLiteral("-12.5"));
    control<QDateEdit>("DatePickerRTC")->setDate(QDate(2023, 1, 1));  // a Sunday
    control<QTimeEdit>("TimePickerRTC")->setTime(QTime(12, 34, 56));
    instrument_->clearJournal();
    control<QPushButton>("ButtonLogWriteAll")->click();
    ASSERT_TRUE(waitForIdle());

    EXPECT_EQ(messages().last(), QStringLiteral("Запись настроек для регистратора данных успешно выполнена"));
    EXPECT_EQ(instrument_->param(limer::paramLogInterval), 5);
    EXPECT_EQ(instrument_->param(limer::paramLogChannels), 5);
    EXPECT_EQ(instrument_->param(limer::paramTLimitMin), -125);
    const auto sent = instrument_->received();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(limer::ReplyClock(sent.front()), (limer::ClockRecord{56, 34, 12, 7, 1, 1, 23}));
}

TEST_F(LoggerForm, LevelThatIsNoNumberGoesToTheErrorBox)
{
    control<QLineEdit>("EditRHLimitMax")->setText(QString());
    const int linesBefore = static_cast<int>(messages().size());
    instrument_->clearJournal();
    control<QPushButton>("ButtonLogWriteAll")->click();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(errors_, QStringList{QStringLiteral("'' is not a valid floating point value")});
    EXPECT_EQ(messages().size(), linesBefore);
    EXPECT_TRUE(instrument_->received().empty());
}

}  // namespace
