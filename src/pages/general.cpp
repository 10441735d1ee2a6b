/*
 * Carries out the general page's operations over the link. The instrument number is read and
 * written through the shared setting operations, parameters are initialised from the factory
 * defaults, and the memory counter is logged. Each returns an OpResult that carries its log line
 * or its failure.
 */
#include "pages/general.h"

#include <optional>
#include <vector>

namespace limer::pages {
namespace {

// Initialise covers the instrument constants and the temperature and
// humidity calibration, not the pressure channel (26, 27).
constexpr std::uint16_t kInitialiseFirst = 0;
// The loop below is inclusive, so 26 parameters, 0 to 25, go out in one verified sequence.
constexpr std::uint16_t kInitialiseLast = 25;

std::span<const Setting> GeneralSettings() { return PageSettings(Page::General); }

}  // namespace

OpResult GeneralReadNumber(DeviceLink& link)
{
    SettingsRead read = ReadSettings(link, GeneralSettings(), std::nullopt, 0);
    // The success line is logged only when the read was not lost.
    if (!read.lost)
        read.result.logLine("Чтение номера прибора успешно выполнено");
    return std::move(read.result);
}

Checked<SavePlan> GeneralCheckNumber(const SettingValues& values) { return CheckSettings(GeneralSettings(), values); }

OpResult GeneralWriteNumber(const SettingValues& values, DeviceLink& link)
{
    // The lambda sends the plan and logs success only when SendPlan reports that it went through.
    return CheckThenSend(GeneralCheckNumber(values), [&link](const SavePlan& plan) {
        OpResult result;
        if (SendPlan(link, plan, result))
            result.logLine("Запись номера прибора успешно выполнена");
        return result;
    });
}

OpResult GeneralInitialise(const FactoryDefaults& defaults, DeviceLink& link)
{
    std::vector<ParamWrite> writes;
    for (std::uint16_t n = kInitialiseFirst; n <= kInitialiseLast; ++n)
        writes.push_back({n, defaults.get(n).value()});  // 0..25 all have an entry

    OpResult result;
    if (result.taken(link.writeSequenceVerified(writes)))
        result.logLine("Инициализация прибора успешно выполнена");
    return result;
}

OpResult GeneralReadLogMem(DeviceLink& link)
{
    OpResult result;
    const std::optional<std::int32_t> count = link.readParam(paramLogMem);
    // With no reply for the counter, nothing is logged and the second read is skipped.
    if (!count) {
        result.fail(kNoLinkMessage);
        return result;
    }
    result.logLine("Чтение log mem " + IntToText(*count));
    if (!link.readParam(paramLogChannels))
        result.fail(kNoLinkMessage);
    return result;
}

}  // namespace limer::pages
