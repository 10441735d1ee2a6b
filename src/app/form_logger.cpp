// Data logger page.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>

#include "app/form_setting.h"

void TFormSetting::FillLogDefaults()
{
    ComboBoxLogInterval->setCurrentIndex(0);
    CheckBoxTemperatureLog->setChecked(true);
    CheckBoxHumidityLog->setChecked(true);
    CheckBoxPressureLog->setChecked(false);
}

void TFormSetting::ButtonLogDefaultClick()
{
    FillLogDefaults();
}

void TFormSetting::ButtonLogWriteAllClick() {}

void TFormSetting::ButtonLogReadAllClick()
{
    armDeferred(2);
}

void TFormSetting::ButtonLogMemEraseClick()
{
    armDeferred(3);
}

void TFormSetting::ReadLogSettings(std::function<void(int)> done)
{
    done(opComplete);
}

void TFormSetting::EraseLogMemory(std::function<void()> done)
{
    done();
}

void TFormSetting::TimerDateTimeTimer()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QSignalBlocker blockTime(TimePickerRTC);
    const QSignalBlocker blockDate(DatePickerRTC);
    TimePickerRTC->setTime(now.time());
    DatePickerRTC->setDate(now.date());
}

void TFormSetting::TimePickerRTCClick()
{
    TimerDateTime->stop();
}

void TFormSetting::TimePickerRTCChange()
{
    TimerDateTime->stop();
}

void TFormSetting::DatePickerRTCClick()
{
    TimerDateTime->stop();
}

void TFormSetting::DatePickerRTCChange()
{
    TimerDateTime->stop();
}
