#include "pages/general.h"

#include <optional>
#include <vector>

#include "pages/numeric.h"

namespace limer::pages {
namespace {

// Initialise covers the instrument constants and the temperature and
// humidity calibration, not the pressure channel (26, 27).
constexpr std::uint16_t kInitialiseFirst = 0;
constexpr std::uint16_t kInitialiseLast = 25;

}  // namespace

OpResult GeneralReadNumber(DeviceLink& link)
{
    OpResult result;
    const std::optional<std::int32_t> number = link.readParam(FieldOf(FieldId::DeviceNumber).param);
    if (!number) {
        result.fail(kNoLinkMessage);
        return result;
    }
    result.setText(FieldId::DeviceNumber, IntToText(*number));  // a plain integer
    result.logLine("Чтение номера прибора успешно выполнено");
    return result;
}

Checked<ParamWrite> GeneralCheckNumber(const std::string& text)
{
    try {
        return ParamWrite{FieldOf(FieldId::DeviceNumber).param, TextToInt(text)};
    } catch (const ConversionError& e) {
        OpResult result;
        result.refuseWithBox(e.what());
        return Refusal{std::move(result), Name(FieldId::DeviceNumber)};
    }
}

OpResult GeneralWriteNumber(const std::string& text, DeviceLink& link)
{
    return CheckThenSend(GeneralCheckNumber(text), [&link](const ParamWrite& write) {
        OpResult result;
        if (result.taken(link.writeSequenceVerified({&write, 1})))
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
