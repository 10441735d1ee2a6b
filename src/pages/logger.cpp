#include "pages/logger.h"

#include <array>
#include <chrono>

#include "device/series.h"
#include "pages/numeric.h"

namespace limer::pages {

namespace {

constexpr int kLevelScale = 1;  // the critical levels are tenths
constexpr std::int32_t kLogFlagValue = 1;

constexpr const char* kNoChannelMessage =
    "Ошибка! необходимо выбрать хотя бы один измеряемый параметр для сохранения в память";
constexpr const char* kTMinMessage = "ОШИБКА! Минимальный критический уровень для температуры задан неправильно";
constexpr const char* kTMaxMessage = "ОШИБКА! Максимальный критический уровень для температуры задан неправильно";
constexpr const char* kRHMinMessage = "ОШИБКА! Минимальный критический уровень для влажности задан неправильно";
constexpr const char* kRHMaxMessage = "ОШИБКА! Максимальный критический уровень для влажности задан неправильно";
constexpr const char* kTOrderMessage = "ОШИБКА! Критические уровни для температуры заданы неправильно";
constexpr const char* kRHOrderMessage = "ОШИБКА! Критические уровни для влажности заданы неправильно";
constexpr const char* kSaveDoneMessage = "Запись настроек для регистратора данных успешно выполнена";
constexpr const char* kReadDoneMessage = "Чтение настроек для регистратора данных успешно выполнено";
constexpr const char* kReadGaveUpMessage = "ОШИБКА! Прочитанные настройки регистратора данных недостоверны";
constexpr const char* kEraseDoneMessage = "Отчистка всей памяти регистратора данных успешно выполнена";

constexpr std::array<const char*, 4> kLevelEdits = {kTLimitMinEdit, kTLimitMaxEdit, kRHLimitMinEdit,
                                                    kRHLimitMaxEdit};
constexpr std::array<std::uint16_t, 4> kLevelParams = {paramTLimitMin, paramTLimitMax, paramRHLimitMin,
                                                       paramRHLimitMax};

void SetIndex(OpResult& r, const char* name, int index) { r.fields.push_back({name, FieldValue{index}}); }
void SetCheck(OpResult& r, const char* name, bool checked) { r.fields.push_back({name, FieldValue{checked}}); }

// Interval code 2..12 selects entry code - 2; any other code the first entry.
int IntervalEntryForCode(std::int32_t code)
{
    return code >= 2 && code <= 12 ? static_cast<int>(code - 2) : 0;
}

bool IsCalendarDate(int year, unsigned month, unsigned day)
{
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                           std::chrono::day{day}};
    return date.ok();
}

}  // namespace

// The bounds the firmware's clock can hold, and a real date: a reply that is
// no calendar date is as untrustworthy as one out of bounds.
bool ClockPlausible(const ClockRecord& c)
{
    return c.second <= 59 && c.minute <= 59 && c.hour <= 23 && c.day <= 31 && c.month <= 12
           && IsCalendarDate(2000 + c.year, c.month, c.day);
}

OpResult FillLogDefaults(const FactoryDefaults& defaults, char32_t separator)
{
    OpResult r;
    SetIndex(r, kLogIntervalCombo, 0);
    SetCheck(r, kLogTemperatureCheck, true);
    SetCheck(r, kLogHumidityCheck, true);
    SetCheck(r, kLogPressureCheck, false);
    for (std::size_t i = 0; i < kLevelEdits.size(); ++i)
        r.setText(kLevelEdits[i], RawToText(defaults.get(kLevelParams[i]).value_or(0), kLevelScale, separator));
    return r;
}

int IsoWeekday(int year, int month, int day)
{
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{date}}.iso_encoding());
}

ClockRecord ClockRecordFor(int year, int month, int day, int hour, int minute, int second)
{
    ClockRecord c;
    c.second = static_cast<std::uint8_t>(second);
    c.minute = static_cast<std::uint8_t>(minute);
    c.hour = static_cast<std::uint8_t>(hour);
    c.weekday = static_cast<std::uint8_t>(IsoWeekday(year, month, day));
    c.day = static_cast<std::uint8_t>(day);
    c.month = static_cast<std::uint8_t>(month);
    c.year = static_cast<std::uint8_t>(year % 100);
    return c;
}

Checked<LogSavePlan> CheckLogSettings(const LogPageInput& input, char32_t separator)
{
    OpResult r;
    // The list always has an entry chosen; should it not, the first one stands.
    const int entry = input.intervalIndex >= 0 && input.intervalIndex < kLogIntervalEntries ? input.intervalIndex : 0;
    const std::int32_t intervalCode = entry + 2;
    const std::int32_t channels = (input.temperature ? 1 : 0) | (input.humidity ? 2 : 0) | (input.pressure ? 4 : 0);
    if (channels == 0) {
        r.refuse(kNoChannelMessage);
        return Refusal{std::move(r), kLogTemperatureCheck};
    }

    RawValue tMin, tMax, rhMin, rhMax;
    const char* field = nullptr;
    try {
        field = kTLimitMinEdit;
        tMin = TextToRaw(input.tLimitMin, kLevelScale, separator);
        field = kTLimitMaxEdit;
        tMax = TextToRaw(input.tLimitMax, kLevelScale, separator);
        field = kRHLimitMinEdit;
        rhMin = TextToRaw(input.rhLimitMin, kLevelScale, separator);
        field = kRHLimitMaxEdit;
        rhMax = TextToRaw(input.rhLimitMax, kLevelScale, separator);
    } catch (const ConversionError& e) {
        r.refuseWithBox(e.what());
        return Refusal{std::move(r), field};
    }

    const char* failure = nullptr;
    if (!tMin.within(-600, 600))
        failure = kTMinMessage, field = kTLimitMinEdit;
    else if (!tMax.within(-600, 600))
        failure = kTMaxMessage, field = kTLimitMaxEdit;
    else if (!rhMin.within(-1000, 1000))
        failure = kRHMinMessage, field = kRHLimitMinEdit;
    else if (!rhMax.within(-1000, 1000))
        failure = kRHMaxMessage, field = kRHLimitMaxEdit;
    else if (tMin.value > tMax.value)
        failure = kTOrderMessage, field = kTLimitMinEdit;
    else if (rhMin.value > rhMax.value)
        failure = kRHOrderMessage, field = kRHLimitMinEdit;
    if (failure) {
        r.refuse(failure);
        return Refusal{std::move(r), field};
    }

    return LogSavePlan{
        ClockRecordFor(input.year, input.month, input.day, input.hour, input.minute, input.second),
        {
            {paramLogFlag, kLogFlagValue},   {paramLogInterval, intervalCode}, {paramLogChannels, channels},
            {paramTLimitMin, tMin.raw()},    {paramTLimitMax, tMax.raw()},     {paramRHLimitMin, rhMin.raw()},
            {paramRHLimitMax, rhMax.raw()},  {paramLogDateTime, kLogDateTimeValue},
        }};
}

OpResult SendLogSettings(DeviceLink& link, const LogSavePlan& plan)
{
    OpResult r;
    if (!link.setClock(plan.clock)) {
        r.fail(kNoLinkMessage);
        return r;
    }
    if (r.taken(link.writeSequenceVerified(plan.writes)))
        r.logLine(kSaveDoneMessage);
    return r;
}

OpResult SaveLogSettings(DeviceLink& link, const LogPageInput& input, char32_t separator)
{
    return CheckThenSend(CheckLogSettings(input, separator),
                         [&link](const LogSavePlan& plan) { return SendLogSettings(link, plan); });
}

LogReadOutcome ReadLogSettings(DeviceLink& link, std::uint16_t deviceSeries, int attempt, char32_t separator)
{
    LogReadOutcome out;
    OpResult& r = out.result;
    auto lost = [&]() {
        r.fail(kNoLinkMessage);
        out.status = kOpComplete;
        return out;
    };
    bool plausible = true;

    const auto code = link.readParam(paramLogInterval);
    if (!code)
        return lost();
    SetIndex(r, kLogIntervalCombo, IntervalEntryForCode(*code));
    plausible = plausible && *code >= 0 && *code <= 12;

    const auto channels = link.readParam(paramLogChannels);
    if (!channels)
        return lost();
    SetCheck(r, kLogTemperatureCheck, (*channels & 1) != 0);
    SetCheck(r, kLogHumidityCheck, (*channels & 2) != 0);
    SetCheck(r, kLogPressureCheck, (*channels & 4) != 0);
    plausible = plausible && *channels >= 0 && *channels <= 7;

    // Only instruments with Wi-Fi keep critical levels.
    if (deviceSeries >= kWiFiSeries) {
        for (std::size_t i = 0; i < kLevelParams.size(); ++i) {
            const auto level = link.readParam(kLevelParams[i]);
            if (!level)
                return lost();
            r.setText(kLevelEdits[i], RawToText(*level, kLevelScale, separator));
            const bool temperature = i < 2;
            plausible = plausible
                        && (temperature ? *level >= -300 && *level <= 600 : *level >= 0 && *level <= 1000);
        }
    }

    const auto clock = link.readClock();
    if (!clock)
        return lost();
    plausible = plausible && ClockPlausible(*clock);

    if (!plausible) {
        if (attempt < kLogReadAttempts) {
            out.status = kReadImplausible;
        } else {
            r.fail(kReadGaveUpMessage);
            out.status = kOpComplete;
        }
        return out;
    }

    out.clock = ClockDateTime{2000 + clock->year, clock->month, clock->day,
                              clock->hour,        clock->minute, clock->second};
    r.logLine(kReadDoneMessage);
    out.status = kOpComplete;
    return out;
}

OpResult EraseLogMemory(DeviceLink& link)
{
    OpResult r;
    if (link.eraseLog())
        r.logLine(kEraseDoneMessage);
    else
        r.fail(kNoLinkMessage);
    return r;
}

}  // namespace limer::pages
