#include "pages/calibration.h"

#include <array>
#include <cassert>
#include <optional>
#include <vector>

#include "pages/numeric.h"

namespace limer::pages {
namespace {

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
    return Page::Temperature;
}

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
    return page == CoeffPage::Temp ? temp : humi;
}

const OwnButtons& OwnOf(SingleOpId op)
{
    const Field& field = SingleOpField(op);
    assert(field.own && "a single read or write of a field without its own buttons");
    return *field.own;
}

}  // namespace

const std::vector<const Field*>& CalibrationFields(CalPage page)
{
    static const std::array<std::vector<const Field*>, 3> values = [] {
        std::array<std::vector<const Field*>, 3> all;
        for (CalPage p : {CalPage::Temp, CalPage::Humi, CalPage::Press}) {
            for (const Field& field : PageFields(PageFor(p)))
                if (field.param != Field::kNoParam)
                    all[static_cast<std::size_t>(p)].push_back(&field);
        }
        return all;
    }();
    return values[static_cast<std::size_t>(page)];
}

const Field& SingleOpField(SingleOpId op) { return FieldOf(op); }

OpResult CalibrationSingleRead(SingleOpId op, DeviceLink& link, char32_t sep)
{
    const Field& field = SingleOpField(op);
    OpResult result;
    const std::optional<std::int32_t> raw = link.readParam(field.param);
    if (!raw) {
        result.fail(kNoLinkMessage);
        return result;
    }
    result.setText(field.id, RawToFieldText(field, *raw, sep));
    result.logLine(OwnOf(op).readDone);
    return result;
}

Checked<ParamWrite> CalibrationCheckSingle(SingleOpId op, const std::string& text, char32_t sep)
{
    const Field& field = SingleOpField(op);
    OpResult result;
    RawValue value;
    try {
        value = FieldToRaw(field, text, sep);
    } catch (const ConversionError& e) {
        result.refuseWithBox(e.what());
        return Refusal{std::move(result), field.objectName};
    }
    if (!OwnOf(op).check.passes(value)) {
        result.refuse(OwnOf(op).check.message);
        return Refusal{std::move(result), field.objectName};
    }
    return ParamWrite{field.param, value.raw()};
}

OpResult CalibrationSingleWrite(SingleOpId op, const std::string& text, DeviceLink& link, char32_t sep)
{
    return CheckThenSend(CalibrationCheckSingle(op, text, sep), [&](const ParamWrite& write) {
        OpResult result;
        if (result.taken(link.writeSequenceVerified({&write, 1})))
            result.logLine(OwnOf(op).writeDone);
        return result;
    });
}

OpResult CalibrationReadAll(CoeffPage page, DeviceLink& link, char32_t sep)
{
    OpResult result;
    for (const Field* field : CalibrationFields(PageOf(page))) {
        const std::optional<std::int32_t> raw = link.readParam(field->param);
        if (!raw) {
            // The fields read so far stay as read.
            result.fail(kNoLinkMessage);
            return result;
        }
        result.setText(field->id, RawToFieldText(*field, *raw, sep));
    }
    result.logLine(MessagesOf(page).readAll);
    return result;
}

Checked<std::vector<ParamWrite>> CalibrationCheckAll(CoeffPage page, const std::map<std::string, std::string>& texts,
                                                     char32_t sep)
{
    const std::vector<const Field*>& fields = CalibrationFields(PageOf(page));
    OpResult result;

    // Every conversion comes before the first range test.
    std::vector<RawValue> values;
    values.reserve(fields.size());
    for (const Field* field : fields) {
        const auto it = texts.find(field->objectName);
        try {
            values.push_back(FieldToRaw(*field, it != texts.end() ? it->second : std::string{}, sep));
        } catch (const ConversionError& e) {
            result.refuseWithBox(e.what());
            return Refusal{std::move(result), field->objectName};
        }
    }

    std::vector<ParamWrite> writes;
    writes.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i]->check.passes(values[i])) {
            result.refuse(fields[i]->check.message);
            return Refusal{std::move(result), fields[i]->objectName};
        }
        writes.push_back({fields[i]->param, values[i].raw()});
    }
    return writes;
}

OpResult CalibrationWriteAll(CoeffPage page, const std::map<std::string, std::string>& texts, DeviceLink& link,
                             char32_t sep)
{
    return CheckThenSend(CalibrationCheckAll(page, texts, sep), [&](const std::vector<ParamWrite>& writes) {
        OpResult result;
        if (result.taken(link.writeSequenceVerified(writes)))
            result.logLine(MessagesOf(page).writeAll);
        return result;
    });
}

OpResult FillCalibrationDefaults(CalPage page, const FactoryDefaults& defaults, char32_t sep)
{
    OpResult result;
    for (const Field* field : CalibrationFields(page)) {
        // Every calibration parameter has an entry in the defaults table.
        result.setText(field->id, RawToFieldText(*field, defaults.get(field->param).value(), sep));
    }
    return result;
}

}  // namespace limer::pages
