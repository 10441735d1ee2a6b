/*
 * Implements the single-setting and whole-page reads and writes of the calibration pages, and
 * fills a page with factory defaults. Each write first checks the entered values, giving either a
 * refusal or a ParamWrite or SavePlan, and hands that result to CheckThenSend together with the
 * sending step. Reads go through ReadSettings and log a success line only when the link was not
 * lost.
 */
#include "pages/calibration.h"

#include <cassert>

namespace limer::pages {
Page PageFor(CalPage page)
{
    switch (page) {
    case CalPage::Temp:
        return Page::Temperature;
    case CalPage::Humi:
        return Page::Humidity;
    case CalPage::Press:
        return Page::Pressure;
    }
    // Reached only for a value outside the three enumerators, and falls back to the temperature
    // page.
    return Page::Temperature;
}

namespace {

struct CoeffPageMessages {
    const char* readAll;
    const char* writeAll;
};

const CoeffPageMessages& MessagesOf(CoeffPage page)
{
    static const CoeffPageMessages temp{"Чтение всех коэффициентов для температуры успешно выполнено",
                                        "Запись всех коэффициентов для температуры выполнена"};
    static const CoeffPageMessages humi{"Чтения всех коэффициентов для влажности успешно выполнено",
                                        "Запись всех коэффициентов для влажности успешно выполнена"};
    // Any page other than Temp gets the humidity messages.
    return page == CoeffPage::Temp ? temp : humi;
}

const Setting& WithOwnButtons(SettingId id)
{
    const Setting& setting = SettingOf(id);
    // Single reads and writes log the setting's own lines, so only settings with their own buttons
    // may take them; this is checked in debug builds only.
    assert(setting.own.readDone && "a single read or write of a setting without its own buttons");
    return setting;
}

}  // namespace

std::span<const Setting> CalibrationSettings(CalPage page) { return PageSettings(PageFor(page)); }

OpResult CalibrationSingleRead(SettingId id, DeviceLink& link)
{
    const Setting& setting = WithOwnButtons(id);
    SettingsRead read = ReadSettings(link, {&setting, 1}, std::nullopt, 0);
    // A lost link logs no success line, but the result still carries what ReadSettings put into
    // it.
    if (!read.lost)
        read.result.logLine(setting.own.readDone);
    return std::move(read.result);
}

Checked<ParamWrite> CalibrationCheckSingle(SettingId id, const SettingValues& values)
{
    const Setting& setting = WithOwnButtons(id);
    OpResult result;
    RawValue value;
    try {
        value = NumberValue(setting, values);
    } catch (const ConversionError& e) {
        // A value that cannot be converted is refused with a message box; one that converts but
        // fails the setting's own check is refused below without one.
        result.refuseWithBox(e.what());
        return Refusal{std::move(result), id};
    }
    if (!setting.own.check.passes(value)) {
        result.refuse(setting.own.check.message);
        return Refusal{std::move(result), id};
    }
    return ParamWrite{setting.param, value.raw()};
}

OpResult CalibrationSingleWrite(SettingId id, const SettingValues& values, DeviceLink& link)
{
    return CheckThenSend(CalibrationCheckSingle(id, values), [&](const ParamWrite& write) {
        OpResult result;
        // The success line is logged only when the verified write sequence is taken as succeeded.
        if (result.taken(link.writeSequenceVerified({&write, 1})))
            result.logLine(SettingOf(id).own.writeDone);
        return result;
    });
}

OpResult CalibrationReadAll(CoeffPage page, DeviceLink& link)
{
    // The settings read before a lost link keep what was read.
    SettingsRead read = ReadSettings(link, CalibrationSettings(PageOf(page)), std::nullopt, 0);
    if (!read.lost)
        read.result.logLine(MessagesOf(page).readAll);
    return std::move(read.result);
}

Checked<SavePlan> CalibrationCheckAll(CoeffPage page, const SettingValues& values)
{
    return CheckSettings(CalibrationSettings(PageOf(page)), values);
}

OpResult CalibrationWriteAll(CoeffPage page, const SettingValues& values, DeviceLink& link)
{
    return CheckThenSend(CalibrationCheckAll(page, values), [&](const SavePlan& plan) {
        OpResult result;
        if (SendPlan(link, plan, result))
            result.logLine(MessagesOf(page).writeAll);
        return result;
    });
}

OpResult FillCalibrationDefaults(CalPage page, const FactoryDefaults& defaults)
{
    // Works on a CalPage directly, where the coefficient functions first map their CoeffPage
    // through PageOf.
    return FillDefaults(CalibrationSettings(page), defaults, {});
}

}  // namespace limer::pages
