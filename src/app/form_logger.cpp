// Data logger page: the handlers gather the page, run the page logic on the
// device worker and apply what it hands back.
#include <QDateEdit>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <chrono>
#include <memory>

#include "app/form_setting.h"
#include "device/link.h"
#include "pages/clock.h"
#include "pages/logger.h"

namespace pages = limer::pages;

namespace {

// What the pickers follow: the instrument's clock once read, else the computer's.
pages::ClockDateTime FollowedClock(const std::optional<pages::InstrumentClock>& instrument)
{
    const auto now = std::chrono::system_clock::now();
    return instrument ? instrument->at(now) : pages::LocalCalendarTime(now);
}

}  // namespace

void TFormSetting::FillLogDefaults() { applyResult(pages::FillLogDefaults(factoryDefaults())); }

void TFormSetting::ButtonLogDefaultClick() { FillLogDefaults(); }

void TFormSetting::ButtonLogWriteAllClick()
{
    // Everything is taken here, once: what happens on the page while the
    // reports go out does not change what is sent.
    // While following, the second the followed clock is in as the report
    // leaves, not the one of the last tick.
    const bool following = TimerDateTime->isActive();
    runOperation([values = pageValues(pages::Page::Logger), following,
                  followed = instrumentClock_](limer::DeviceLink& link) mutable {
        if (following)
            values[pages::SettingId::Clock] = FollowedClock(followed);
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
    auto readAt = std::make_shared<pages::SystemTime>();
    runOperation(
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
                showClock(FollowedClock(instrumentClock_));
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
    showClock(FollowedClock(instrumentClock_));
}

void TFormSetting::showClock(const limer::pages::ClockDateTime& shown)
{
    // The pickers' change signals are the operator's changes.
    auto* time = widget<QTimeEdit>(ControlOf(pages::SettingId::Clock, Widget::TimePicker));
    auto* date = widget<QDateEdit>(ControlOf(pages::SettingId::Clock, Widget::DatePicker));
    const QSignalBlocker blockTime(time);
    const QSignalBlocker blockDate(date);
    time->setTime(QTime(shown.hour, shown.minute, shown.second));
    date->setDate(QDate(shown.year, shown.month, shown.day));
}

void TFormSetting::TimePickerRTCClick() { TimerDateTime->stop(); }

void TFormSetting::TimePickerRTCChange() { TimerDateTime->stop(); }

void TFormSetting::DatePickerRTCClick() { TimerDateTime->stop(); }

void TFormSetting::DatePickerRTCChange() { TimerDateTime->stop(); }
