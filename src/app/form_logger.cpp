// Data logger page: the handlers gather the page, run the page logic on the
// device worker and apply what it hands back.
#include <QDateEdit>
#include <QDateTime>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <memory>

#include "app/form_setting.h"
#include "device/link.h"
#include "pages/logger.h"

namespace pages = limer::pages;

void TFormSetting::FillLogDefaults() { applyResult(pages::FillLogDefaults(factoryDefaults())); }

void TFormSetting::ButtonLogDefaultClick() { FillLogDefaults(); }

void TFormSetting::ButtonLogWriteAllClick()
{
    // Everything is taken here, once: what happens on the page while the
    // reports go out does not change what is sent.
    runOperation([values = pageValues(pages::Page::Logger)](limer::DeviceLink& link) {
        return pages::SaveLogSettings(link, values);
    });
}

void TFormSetting::ButtonLogReadAllClick()
{
    logReadAttempts_ = 0;
    armDeferred(2);
}

void TFormSetting::ButtonLogMemEraseClick()
{
    // The erase line is logged once the erase has gone through (first tick).
    armDeferred(3);
}

void TFormSetting::ReadLogSettings(std::function<void(int)> done)
{
    const int attempt = ++logReadAttempts_;
    const std::uint16_t series = deviceSeries();
    auto outcome = std::make_shared<pages::LogReadOutcome>();
    runOperation(
        [outcome, series, attempt](limer::DeviceLink& link) {
            *outcome = pages::ReadLogSettings(link, series, attempt);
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
                TimerDateTime->start();
            }
            done(outcome->status);
        });
}

void TFormSetting::EraseLogMemory(std::function<void()> done)
{
    runOperation([](limer::DeviceLink& link) { return pages::EraseLogMemory(link); },
                 [done = std::move(done)](const pages::OpResult&) { done(); });
}

void TFormSetting::TimerDateTimeTimer()
{
    // The following's own updates are no change by the operator. Before any
    // read the pickers follow the computer's clock, after one the instrument's.
    showClock(QDateTime::currentDateTime().addMSecs(instrumentClockOffsetMs_));
}

void TFormSetting::showClock(const QDateTime& shown)
{
    // The pickers' change signals are the operator's changes.
    auto* time = widget<QTimeEdit>(ControlOf(pages::SettingId::Clock, Widget::TimePicker));
    auto* date = widget<QDateEdit>(ControlOf(pages::SettingId::Clock, Widget::DatePicker));
    const QSignalBlocker blockTime(time);
    const QSignalBlocker blockDate(date);
    time->setTime(shown.time());
    date->setDate(shown.date());
}

void TFormSetting::TimePickerRTCClick() { TimerDateTime->stop(); }

void TFormSetting::TimePickerRTCChange() { TimerDateTime->stop(); }

void TFormSetting::DatePickerRTCClick() { TimerDateTime->stop(); }

void TFormSetting::DatePickerRTCChange() { TimerDateTime->stop(); }
