#include "app/logger_page.h"

#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <chrono>
#include <memory>

#include "app/field_widgets.h"
#include "app/timings.h"
#include "device/link.h"
#include "pages/logger.h"

namespace pages = limer::pages;
using B = ButtonId;

namespace {

// What the pickers follow: the instrument's clock once read, else the computer's.
pages::ClockDateTime FollowedClock(const std::optional<pages::InstrumentClock>& instrument)
{
    const auto now = std::chrono::system_clock::now();
    return instrument ? instrument->at(now) : pages::LocalCalendarTime(now);
}

const Control& Picker(Widget widget) { return ControlOf(pages::SettingId::Clock, widget); }

QGroupBox* MakeGroupBox(QWidget* parent, const char* objectName, const char* caption)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(objectName));
    return box;
}

}  // namespace

LoggerPage::LoggerPage(PageContext& context, QWidget* parent)
    : Page(context, pages::Page::Logger, "TabSheet1", parent), clockTimer_(new QTimer(this))
{
    layOut();
    onClick(B::LogDefault, [this] { fillDefaults(); });
    onClick(B::LogWriteAll, [this] { saveSettings(); });
    onClick(B::LogReadAll, [this] {
        readAttempts_ = 0;
        context_.operations.startDeferred(Deferred::LoggerRead);
    });
    // The erase line is logged once the erase has gone through (first tick).
    onClick(B::LogMemErase, [this] { context_.operations.startDeferred(Deferred::Erase); });
    context_.operations.setDeferred(
        Deferred::LoggerRead, [this](OperationRunner::DeferredDone done) { readLoggerSettings(std::move(done)); });
    context_.operations.setDeferred(Deferred::Erase,
                                    [this](OperationRunner::DeferredDone done) { eraseMemory(std::move(done)); });

    clockTimer_->setObjectName(QStringLiteral("TimerDateTime"));
    clockTimer_->setInterval(timings::kClockFollowInterval);
    connect(clockTimer_, &QTimer::timeout, this, [this] { context_.operations.guard([this] { followClock(); }); });
    // The operator's change of either picker stops the following; a click
    // reaches the picker's inner line edit as often as the picker itself.
    auto* time = field<QTimeEdit>(Picker(Widget::TimePicker));
    auto* date = field<QDateEdit>(Picker(Widget::DatePicker));
    connect(time, &QTimeEdit::timeChanged, this, &LoggerPage::stopFollowing);
    connect(date, &QDateEdit::dateChanged, this, &LoggerPage::stopFollowing);
    for (QWidget* picker : {static_cast<QWidget*>(time), static_cast<QWidget*>(date)}) {
        picker->installEventFilter(this);
        if (auto* inner = picker->findChild<QLineEdit*>())
            inner->installEventFilter(this);
    }
    clockTimer_->start();
}

void LoggerPage::layOut()
{
    auto* channels = MakeGroupBox(this, "GroupBox1", " Записывать в память ");
    auto* clock = MakeGroupBox(this, "GroupBox2", " Настройки для внутренних часов ");
    auto* levels = MakeGroupBox(this, "GroupBox5", " Критические уровни ");
    auto* min = MakeLabel(levels, "LabelLimitMin", "мин.");
    auto* max = MakeLabel(levels, "LabelLimitMax", "макс.");
    min->setAlignment(Qt::AlignCenter);
    max->setAlignment(Qt::AlignCenter);
    // The critical levels' rows are named once, before the minimum.
    auto* temperature = MakeLabel(levels, "LabelLimitTemp", "Температура:");
    auto* humidity = MakeLabel(levels, "LabelLimitHumi", "Влажность:");
    temperature->setBuddy(field(ControlOf(pages::SettingId::TLimitMin)));
    humidity->setBuddy(field(ControlOf(pages::SettingId::RHLimitMin)));
    // clang-format off
    arrange({
        {channels, Group::Page, {16, 52, 236, 108}, Group::Channels},
        {clock, Group::Page, {272, 8, 340, 92}, Group::Clock},
        {levels, Group::Page, {272, 108, 340, 108}, Group::Levels},
        {min, Group::Levels, {110, 24, 80, 17}},
        {max, Group::Levels, {200, 24, 80, 17}},
        {temperature, Group::Levels, {14, 48, 92, 17}},
        {humidity, Group::Levels, {14, 76, 92, 17}},
    });
    // clang-format on
}

void LoggerPage::fillDefaults()
{
    context_.operations.apply(pages::FillLogDefaults(context_.defaults));
    // The default of the clock is the clock itself: the instrument's as last
    // read, else the computer's.
    followAgain();
}

void LoggerPage::saveSettings()
{
    // Everything is taken here, once: what happens on the page while the
    // reports go out does not change what is sent. While following, the
    // second the followed clock is in as the report leaves, not the one of
    // the last tick.
    const bool following = clockTimer_->isActive();
    context_.operations.run(
        [values = values(), following, followed = instrumentClock_](limer::DeviceLink& link) mutable {
            if (following)
                values[pages::SettingId::Clock] = FollowedClock(followed);
            return pages::SaveLogSettings(link, values);
        });
}

void LoggerPage::readLoggerSettings(OperationRunner::DeferredDone done)
{
    const int attempt = ++readAttempts_;
    const std::uint16_t series = context_.deviceSeries();
    auto outcome = std::make_shared<pages::LogReadOutcome>();
    auto readAt = std::make_shared<pages::SystemTime>();
    context_.operations.run(
        [outcome, readAt, series, attempt](limer::DeviceLink& link) {
            *outcome = pages::ReadLogSettings(link, series, attempt);
            *readAt = std::chrono::system_clock::now();  // the clock is its last exchange
            return outcome->result;
        },
        [this, outcome, readAt, done = std::move(done)](const pages::OpResult&) {
            if (const auto& clock = outcome->clock) {
                // From now on the pickers show the instrument's clock running,
                // so that a save after the read does not set it back.
                instrumentClock_ = pages::InstrumentClock{*clock, *readAt};
                followAgain();
            }
            done(outcome->status == pages::kOpComplete);
        });
}

void LoggerPage::eraseMemory(OperationRunner::DeferredDone done)
{
    context_.operations.run([](limer::DeviceLink& link) { return pages::EraseLogMemory(link); },
                            [done = std::move(done)](const pages::OpResult&) { done(true); });
}

void LoggerPage::followClock()
{
    // Before any read the pickers follow the computer's clock, after one the
    // instrument's.
    showClock(FollowedClock(instrumentClock_));
}

void LoggerPage::showClock(const pages::ClockDateTime& shown)
{
    // The pickers' change signals are the operator's changes.
    auto* time = field<QTimeEdit>(Picker(Widget::TimePicker));
    auto* date = field<QDateEdit>(Picker(Widget::DatePicker));
    const QSignalBlocker blockTime(time);
    const QSignalBlocker blockDate(date);
    time->setTime(QTime(shown.hour, shown.minute, shown.second));
    date->setDate(QDate(shown.year, shown.month, shown.day));
}

void LoggerPage::stopFollowing()
{
    clockTimer_->stop();
    showSetByHand(true);
}

void LoggerPage::followAgain()
{
    showClock(FollowedClock(instrumentClock_));
    clockTimer_->start();
    showSetByHand(false);
}

void LoggerPage::showSetByHand(bool byHand)
{
    for (QWidget* picker : {field(Picker(Widget::TimePicker)), field(Picker(Widget::DatePicker))}) {
        // Only the style is the picker's own: size and family still follow
        // the window's font.
        QFont font;
        if (byHand)
            font.setItalic(true);
        picker->setFont(font);
        picker->setToolTip(byHand ? QStringLiteral("Установлено вручную; «Прочитать» или «По умолчанию» снова "
                                                   "следуют часам")
                                  : QString());
    }
}

void LoggerPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The pickers show the clock they follow from the first sight on, not
    // only from the following's next tick.
    if (clockTimer_->isActive())
        context_.operations.guard([this] { followClock(); });
}

bool LoggerPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (QWidget* picker : {field(Picker(Widget::TimePicker)), field(Picker(Widget::DatePicker))}) {
            if (watched == picker || (watched->parent() == picker && qobject_cast<QLineEdit*>(watched)))
                stopFollowing();
        }
    }
    return Page::eventFilter(watched, event);
}
