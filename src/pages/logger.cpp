#include "pages/logger.h"

#include <array>
#include <chrono>

#include "device/series.h"
#include "pages/numeric.h"

namespace limer::pages {

namespace {

constexpr std::int32_t kLogFlagValue = 1;

constexpr const char* kNoChannelMessage =
    "Ошибка! необходимо выбрать хотя бы один измеряемый параметр для сохранения в память";
constexpr const char* kTOrderMessage = "ОШИБКА! Критические уровни для температуры заданы неправильно";
constexpr const char* kRHOrderMessage = "ОШИБКА! Критические уровни для влажности заданы неправильно";
constexpr const char* kSaveDoneMessage = "Запись настроек для регистратора данных успешно выполнена";
constexpr const char* kReadDoneMessage = "Чтение настроек для регистратора данных успешно выполнено";
constexpr const char* kReadGaveUpMessage = "ОШИБКА! Прочитанные настройки регистратора данных недостоверны";
constexpr const char* kEraseDoneMessage = "Отчистка всей памяти регистратора данных успешно выполнена";

// The critical levels, in the order they are checked, written and read.
constexpr std::array<FieldId, 4> kLevels = {FieldId::TLimitMin, FieldId::TLimitMax, FieldId::RHLimitMin,
                                            FieldId::RHLimitMax};

// Where the save finds each level's text.
constexpr std::array<std::string LogPageInput::*, 4> kLevelInputs = {
    &LogPageInput::tLimitMin, &LogPageInput::tLimitMax, &LogPageInput::rhLimitMin, &LogPageInput::rhLimitMax};

// What a level read back may hold and still be trusted.
Range LevelPlausible(FieldId level)
{
    const bool temperature = level == FieldId::TLimitMin || level == FieldId::TLimitMax;
    return temperature ? Range{-300, 600} : Range{0, 1000};
}

// Interval code 2..12 selects entry code - 2; any other code the first entry.
int IntervalEntryForCode(std::int32_t code) { return code >= 2 && code <= 12 ? static_cast<int>(code - 2) : 0; }

bool IsCalendarDate(int year, unsigned month, unsigned day)
{
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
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
    r.set(FieldId::LogInterval, 0);
    r.set(FieldId::LogTemperature, true);
    r.set(FieldId::LogHumidity, true);
    r.set(FieldId::LogPressure, false);
    for (FieldId level : kLevels) {
        const Field& field = FieldOf(level);
        r.setText(level, RawToFieldText(field, defaults.get(field.param).value_or(0), separator));
    }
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
        return Refusal{std::move(r), Name(FieldId::LogTemperature)};
    }

    // Every conversion comes before the first check.
    std::array<RawValue, kLevels.size()> levels;
    for (std::size_t i = 0; i < kLevels.size(); ++i) {
        const Field& field = FieldOf(kLevels[i]);
        try {
            levels[i] = FieldToRaw(field, input.*kLevelInputs[i], separator);
        } catch (const ConversionError& e) {
            r.refuseWithBox(e.what());
            return Refusal{std::move(r), field.objectName};
        }
    }
    for (std::size_t i = 0; i < kLevels.size(); ++i) {
        const Field& field = FieldOf(kLevels[i]);
        if (!field.check.passes(levels[i])) {
            r.refuse(field.check.message);
            return Refusal{std::move(r), field.objectName};
        }
    }
    const auto& [tMin, tMax, rhMin, rhMax] = levels;
    if (tMin.value > tMax.value) {
        r.refuse(kTOrderMessage);
        return Refusal{std::move(r), Name(FieldId::TLimitMin)};
    }
    if (rhMin.value > rhMax.value) {
        r.refuse(kRHOrderMessage);
        return Refusal{std::move(r), Name(FieldId::RHLimitMin)};
    }

    return LogSavePlan{ClockRecordFor(input.year, input.month, input.day, input.hour, input.minute, input.second),
                       {
                           {paramLogFlag, kLogFlagValue},
                           {paramLogInterval, intervalCode},
                           {paramLogChannels, channels},
                           {FieldOf(kLevels[0]).param, tMin.raw()},
                           {FieldOf(kLevels[1]).param, tMax.raw()},
                           {FieldOf(kLevels[2]).param, rhMin.raw()},
                           {FieldOf(kLevels[3]).param, rhMax.raw()},
                           {paramLogDateTime, kLogDateTimeValue},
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
    r.set(FieldId::LogInterval, IntervalEntryForCode(*code));
    plausible = plausible && *code >= 0 && *code <= 12;

    const auto channels = link.readParam(paramLogChannels);
    if (!channels)
        return lost();
    r.set(FieldId::LogTemperature, (*channels & 1) != 0);
    r.set(FieldId::LogHumidity, (*channels & 2) != 0);
    r.set(FieldId::LogPressure, (*channels & 4) != 0);
    plausible = plausible && *channels >= 0 && *channels <= 7;

    if (HasAbility(deviceSeries, Ability::CriticalLevels)) {
        for (FieldId id : kLevels) {
            const Field& field = FieldOf(id);
            const auto level = link.readParam(field.param);
            if (!level)
                return lost();
            r.setText(id, RawToFieldText(field, *level, separator));
            const Range trusted = LevelPlausible(id);
            plausible = plausible && *level >= trusted.lo && *level <= trusted.hi;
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

    out.clock = ClockDateTime{2000 + clock->year, clock->month, clock->day, clock->hour, clock->minute, clock->second};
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
