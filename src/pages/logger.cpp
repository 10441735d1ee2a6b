/*
 * Runs the data logger page's operations on top of the shared setting routines and returns each
 * outcome as an OpResult for the caller to apply. CheckLogSettings wraps CheckSettings and puts
 * the log flag write before the page's writes and the date-time write after them. SendLogSettings
 * sends that plan, and SaveLogSettings chains the two through CheckThenSend, so a refused input
 * never reaches the link. ReadLogSettings is one attempt of a deferred read: it reads the
 * settings, then the clock, and asks to run again while the state looks implausible.
 */
#include "pages/logger.h"

namespace limer::pages {

namespace {

// Written around the page's settings by every save; neither is shown.
constexpr ParamWrite kLogFlagWrite{paramLogFlag, 1};
constexpr ParamWrite kLogDateTimeWrite{paramLogDateTime, kLogDateTimeValue};

constexpr const char* kSaveDoneMessage = "Запись настроек для регистратора данных успешно выполнена";
constexpr const char* kReadDoneMessage = "Чтение настроек для регистратора данных успешно выполнено";
constexpr const char* kReadGaveUpMessage = "ОШИБКА! Прочитанные настройки регистратора данных недостоверны";
constexpr const char* kEraseDoneMessage = "Отчистка всей памяти регистратора данных успешно выполнена";

// Every operation below works on this same row set.
std::span<const Setting> LoggerSettings() { return PageSettings(Page::Logger); }

}  // namespace

// No network password is passed, so any row whose default comes from it gets an empty text.
OpResult FillLogDefaults(const FactoryDefaults& defaults) { return FillDefaults(LoggerSettings(), defaults, {}); }

Checked<SavePlan> CheckLogSettings(const SettingValues& values)
{
    Checked<SavePlan> checked = CheckSettings(LoggerSettings(), values);
    if (auto* plan = std::get_if<SavePlan>(&checked)) {
        // Only a plan that passed its checks is extended; a Refusal goes back untouched. Inserting
        // at the front makes the flag the first parameter SendPlan writes.
        plan->writes.insert(plan->writes.begin(), kLogFlagWrite);
        // Written after the page's own parameters, and verified with them, since verifyWrites
        // receives the whole vector.
        plan->writes.push_back(kLogDateTimeWrite);
    }
    return checked;
}

OpResult SendLogSettings(DeviceLink& link, const SavePlan& plan)
{
    OpResult r;
    // On failure SendPlan has already put the failure line in r, so only success adds a line here.
    if (SendPlan(link, plan, r))
        r.logLine(kSaveDoneMessage);
    return r;
}

OpResult SaveLogSettings(DeviceLink& link, const SettingValues& values)
{
    return CheckThenSend(CheckLogSettings(values),
                         [&link](const SavePlan& plan) { return SendLogSettings(link, plan); });
}

LogReadOutcome ReadLogSettings(DeviceLink& link, std::uint16_t deviceSeries, int attempt)
{
    LogReadOutcome out;
    // Passing the series skips rows this instrument lacks. With zero re-reads, an untrusted row is
    // read once; the retry is the caller's next attempt.
    SettingsRead read = ReadSettings(link, LoggerSettings(), deviceSeries, 0);
    out.result = std::move(read.result);
    OpResult& r = out.result;
    // The link was lost: r already holds the failure, and the clock is not read.
    if (read.lost)
        return out;

    const auto clock = link.readClock();
    if (!clock) {
        r.fail(kNoLinkMessage);
        return out;
    }

    if (!read.trusted || !ClockPlausible(*clock)) {
        // With kLogReadAttempts at 3, attempts 1 and 2 ask to run again and attempt 3 gives up. In
        // both cases the values read are still in r.updates.
        if (attempt < kLogReadAttempts)
            out.status = kReadImplausible;
        else
            r.fail(kReadGaveUpMessage);
        return out;
    }

    // The clock is set only on this path, so only a trusted, plausible read stops the clock
    // following.
    out.clock = ClockDateTimeOf(*clock);
    r.logLine(kReadDoneMessage);
    return out;
}

OpResult EraseLogMemory(DeviceLink& link)
{
    OpResult r;
    // A false return from eraseLog is reported as a lost link.
    if (link.eraseLog())
        r.logLine(kEraseDoneMessage);
    else
        r.fail(kNoLinkMessage);
    return r;
}

}  // namespace limer::pages
