#include "app/logger_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <memory>

#include "app/field_widgets.h"
#include "app/timings.h"
#include "device/link.h"
#include "pages/logger.h"

namespace pages = limer::pages;
using F = pages::FieldId;

LoggerPage::LoggerPage(PageContext& context, QWidget* parent)
    : Page(context, pages::Page::Logger, "TabSheet1", parent), clockTimer_(new QTimer(this))
{
    layOut();
    onClick(F::LogDefault, [this] { fillDefaults(); });
    onClick(F::LogWriteAll, [this] { saveSettings(); });
    onClick(F::LogReadAll, [this] {
        readAttempts_ = 0;
        context_.operations.startDeferred(Deferred::LoggerRead);
    });
    // The erase line is logged once the erase has gone through (first tick).
    onClick(F::LogMemErase, [this] { context_.operations.startDeferred(Deferred::Erase); });
    context_.operations.setDeferred(
        Deferred::LoggerRead, [this](OperationRunner::DeferredDone done) { readLoggerSettings(std::move(done)); });
    context_.operations.setDeferred(Deferred::Erase,
                                    [this](OperationRunner::DeferredDone done) { eraseMemory(std::move(done)); });

    clockTimer_->setObjectName(QStringLiteral("TimerDateTime"));
    clockTimer_->setInterval(timings::kClockFollowInterval);
    connect(clockTimer_, &QTimer::timeout, this, [this] { context_.operations.guard([this] { followClock(); }); });
    // The operator's change of either picker stops the following; a click
    // reaches the picker's inner line edit as often as the picker itself.
    auto* time = field<QTimeEdit>(F::ClockTime);
    auto* date = field<QDateEdit>(F::ClockDate);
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
    // clang-format off
    BoxLayout page(this);
    BoxLayout left = page.column(16);
    left.row({{labelOf(F::LogInterval), 16, 18, 104, 17}, {field(F::LogInterval), 124, 16, 128, 22}});
    auto* channels = new QGroupBox(QStringLiteral(" Записывать в память "), this);
    channels->setObjectName(QStringLiteral("GroupBox1"));
    left.row({{channels, 16, 52, 236, 108}});
    page.columnDone(left);

    BoxLayout right = page.column(272);
    auto* clock = new QGroupBox(QStringLiteral(" Настройки для внутренних часов "), this);
    clock->setObjectName(QStringLiteral("GroupBox2"));
    right.row({{clock, 272, 8, 340, 92}});
    auto* levels = new QGroupBox(QStringLiteral(" Критические уровни "), this);
    levels->setObjectName(QStringLiteral("GroupBox5"));
    right.row({{levels, 272, 108, 340, 108}});
    page.columnDone(right);

    page.row({{field(F::LogMemErase), 16, 250, 130, 25}, {field(F::LogDefault), 302, 250, 100, 25},
              {field(F::LogReadAll), 407, 250, 100, 25}, {field(F::LogWriteAll), 512, 250, 100, 25}});

    BoxLayout inChannels(channels);
    inChannels.row({{field(F::LogTemperature), 14, 26, 200, 20}});
    inChannels.row({{field(F::LogHumidity), 14, 52, 200, 20}});
    inChannels.row({{field(F::LogPressure), 14, 78, 200, 20}});

    BoxLayout inClock(clock);
    inClock.row({{labelOf(F::ClockTime), 14, 30, 60, 17}, {field(F::ClockTime), 80, 28, 110, 22}});
    inClock.row({{labelOf(F::ClockDate), 14, 60, 60, 17}, {field(F::ClockDate), 80, 58, 110, 22}});

    BoxLayout inLevels(levels);
    auto* min = MakeLabel(levels, "LabelLimitMin", "мин.");
    auto* max = MakeLabel(levels, "LabelLimitMax", "макс.");
    min->setAlignment(Qt::AlignCenter);
    max->setAlignment(Qt::AlignCenter);
    auto* temperature = MakeLabel(levels, "LabelLimitTemp", "Температура:");
    auto* humidity = MakeLabel(levels, "LabelLimitHumi", "Влажность:");
    temperature->setBuddy(field(F::TLimitMin));
    humidity->setBuddy(field(F::RHLimitMin));
    inLevels.row({{min, 110, 24, 80, 17}, {max, 200, 24, 80, 17}});
    inLevels.row({{temperature, 14, 48, 92, 17}, {field(F::TLimitMin), 110, 46, 80, 21}, {field(F::TLimitMax), 200, 46, 80, 21}});
    inLevels.row({{humidity, 14, 76, 92, 17}, {field(F::RHLimitMin), 110, 74, 80, 21}, {field(F::RHLimitMax), 200, 74, 80, 21}});
    // clang-format on
}

void LoggerPage::fillDefaults()
{
    context_.operations.apply(pages::FillLogDefaults(context_.defaults, DecimalSeparator()));
}

void LoggerPage::saveSettings()
{
    // Everything is taken here, once: what happens on the page while the
    // reports go out does not change what is sent.
    pages::LogPageInput in;
    in.intervalIndex = field<QComboBox>(F::LogInterval)->currentIndex();
    in.temperature = field<QCheckBox>(F::LogTemperature)->isChecked();
    in.humidity = field<QCheckBox>(F::LogHumidity)->isChecked();
    in.pressure = field<QCheckBox>(F::LogPressure)->isChecked();
    in.tLimitMin = text(F::TLimitMin);
    in.tLimitMax = text(F::TLimitMax);
    in.rhLimitMin = text(F::RHLimitMin);
    in.rhLimitMax = text(F::RHLimitMax);
    const QDate date = field<QDateEdit>(F::ClockDate)->date();
    const QTime time = field<QTimeEdit>(F::ClockTime)->time();
    in.year = date.year(), in.month = date.month(), in.day = date.day();
    in.hour = time.hour(), in.minute = time.minute(), in.second = time.second();
    const char32_t separator = DecimalSeparator();
    context_.operations.run(
        [in, separator](limer::DeviceLink& link) { return pages::SaveLogSettings(link, in, separator); });
}

void LoggerPage::readLoggerSettings(OperationRunner::DeferredDone done)
{
    const int attempt = ++readAttempts_;
    const std::uint16_t series = context_.deviceSeries();
    const char32_t separator = DecimalSeparator();
    auto outcome = std::make_shared<pages::LogReadOutcome>();
    context_.operations.run(
        [outcome, series, attempt, separator](limer::DeviceLink& link) {
            *outcome = pages::ReadLogSettings(link, series, attempt, separator);
            return outcome->result;
        },
        [this, outcome, done = std::move(done)](const pages::OpResult&) {
            if (const auto& clock = outcome->clock) {
                // From now on the pickers show the instrument's clock running,
                // so that a save after the read does not set it back.
                const QDateTime instrumentTime(QDate(clock->year, clock->month, clock->day),
                                               QTime(clock->hour, clock->minute, clock->second));
                // As currentDateTime().msecsTo(instrumentTime), without taking
                // the current time through the time zone and back: each local
                // conversion reads the zone anew.
                instrumentClockOffsetMs_ =
                    instrumentTime.isValid() ? instrumentTime.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()
                                             : 0;
                showClock(instrumentTime);
                clockTimer_->start();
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
    showClock(QDateTime::currentDateTime().addMSecs(instrumentClockOffsetMs_));
}

void LoggerPage::showClock(const QDateTime& shown)
{
    // The pickers' change signals are the operator's changes.
    auto* time = field<QTimeEdit>(F::ClockTime);
    auto* date = field<QDateEdit>(F::ClockDate);
    const QSignalBlocker blockTime(time);
    const QSignalBlocker blockDate(date);
    time->setTime(shown.time());
    date->setDate(shown.date());
}

void LoggerPage::stopFollowing() { clockTimer_->stop(); }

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
        for (QWidget* picker : {field(F::ClockTime), field(F::ClockDate)}) {
            if (watched == picker || (watched->parent() == picker && qobject_cast<QLineEdit*>(watched)))
                stopFollowing();
        }
    }
    return Page::eventFilter(watched, event);
}
