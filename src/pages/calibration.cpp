#include "pages/calibration.h"

#include <array>
#include <optional>
#include <vector>

#include "pages/numeric.h"

namespace limer::pages {
namespace {

struct Range {
    std::int64_t lo;
    std::int64_t hi;
};

// ---- Fields of each page, in read-all / write-all order ----

constexpr std::array<CalField, 6> kTempFields{{
    {"EditTempOffset", paramTempOffset},
    {"EditTempSlope", paramTempSlope},
    {"EditTempCoeffA1", paramTempCoeffA1},
    {"EditTempCoeffB1", paramTempCoeffB1},
    {"EditTempCoeffC1", paramTempCoeffC1},
    {"EditTempCoeffAlfa1", paramTempCoeffAlfa1},
}};

constexpr std::array<CalField, 10> kHumiFields{{
    {"EditHumiOffset", paramHumiOffset},
    {"EditHumiSlope", paramHumiSlope},
    {"EditHumiCoeffA1", paramHumiCoeffA1},
    {"EditHumiCoeffB1", paramHumiCoeffB1},
    {"EditHumiCoeffC1", paramHumiCoeffC1},
    {"EditHumiCoeffAlfa1", paramHumiCoeffAlfa1},
    {"EditHumiCoeffA2", paramHumiCoeffA2},
    {"EditHumiCoeffB2", paramHumiCoeffB2},
    {"EditHumiCoeffC2", paramHumiCoeffC2},
    {"EditHumiCoeffAlfa2", paramHumiCoeffAlfa2},
}};

constexpr std::array<CalField, 2> kPressFields{{
    {"EditPressOffset", paramPressOffset},
    {"EditPressSlope", paramPressSlope},
}};

// ---- Single read and write of offsets and slopes ----

struct SingleOpEntry {
    const CalField* field;
    const char* readMessage;
    Range accepts;
    const char* errorMessage;
    const char* writeMessage;
};

// Indexed by SingleOpId. The own-button ranges are narrower than the
// write-all ones for the temperature fields and wider for the humidity slope.
const std::array<SingleOpEntry, 6> kSingleOps{{
    {&kTempFields[0], "Чтение смещения для температуры успешно выполнено", {-1999999, 1999999},
     "ОШИБКА! Смещение для температуры задано неправильно",
     "Запись смещения для температуры успешно выполнена"},
    {&kTempFields[1], "Чтение усиления для температуры успешно выполнено", {1, 1999},
     "ОШИБКА! Усиление для температуры задано неправильно",
     "Запись усиления для температуры успешно выполнена"},
    {&kHumiFields[0], "Чтение смещения для влажности успешно выполнено", {-200000, 200000},
     "ОШИБКА! Смещение для влажности задано неправильно",
     "Запись смещения для влажности успешно выполнена"},
    {&kHumiFields[1], "Чтение усиления для влажности успешно выполнено", {0, 200},
     "ОШИБКА! Усиление для влажности задано неправильно",
     "Запись усиления для влажности успешно выполнена"},
    {&kPressFields[0], "Чтение смещения для давлениия успешно выполнено", {-100000, 100000},
     "ОШИБКА! Смещение для давления заданно не правильно!",
     "Запись смещения для давления успешно выполнена"},
    {&kPressFields[1], "Чтение усиления для давлениия успешно выполнено", {0, 200},
     "ОШИБКА! Усиление для давления задано неправильно",
     "Запись усиления для давления успешно выполнена"},
}};

// ---- Read-all and write-all ----

struct CoeffCheck {
    Range accepts;
    const char* message;
};

constexpr std::array<CoeffCheck, 6> kTempChecks{{
    {{-2000000, 2000000}, "ОШИБКА ! Смещение для температуры заданно не правильно"},
    {{1, 2000}, "ОШИБКА ! Усиление для температуры заданно не правильно"},
    {{-300, 300}, "ОШИБКА ! Коэффициент А для температуры задан не правильно"},
    {{-10000, 10000}, "ОШИБКА ! Коэффициент В для температуры задан не правильно"},
    {{-5000, 5000}, "ОШИБКА ! Коэффициент С для температуры задан не правильно"},
    {{1, 2}, "ОШИБКА ! Коэффициент Alfa для температуры задан не правильно"},
}};

constexpr std::array<CoeffCheck, 10> kHumiChecks{{
    {{-200000, 200000}, "ОШИБКА! Смещение для влажности задано неправильно"},
    {{1, 200}, "ОШИБКА! Усиление для влажности задано неправильно"},
    {{-900, 900}, "ОШИБКА! Коэффициент A1 для влажности задан неправильно"},
    {{-10000, 10000}, "ОШИБКА! Коэффициент B1 для влажности задан неправильно"},
    {{-8000, 8000}, "ОШИБКА! Коэффициент C1 для влажности задан неправильно"},
    {{1, 2}, "ОШИБКА! Коэффициент Alfa1 для влажности задан неправильно"},
    {{-300, 300}, "ОШИБКА! Коэффициент A2 для влажности задан неправильно"},
    {{-10000, 10000}, "ОШИБКА! Коэффициент B2 для влажности задан неправильно"},
    {{-8000, 8000}, "ОШИБКА! Коэффициент C2 для влажности задан неправильно"},
    {{1, 2}, "ОШИБКА! Коэффициент Alfa2 для влажности задан неправильно"},
}};

struct CoeffPageTables {
    std::span<const CalField> fields;
    std::span<const CoeffCheck> checks;  // parallel to fields
    const char* readAllMessage;
    const char* writeAllMessage;
};

static_assert(kTempChecks.size() == kTempFields.size());
static_assert(kHumiChecks.size() == kHumiFields.size());

const CoeffPageTables& CoeffTables(CoeffPage page)
{
    static const CoeffPageTables temp{kTempFields, kTempChecks,
                                    "Чтение всех коэффициентов для температуры успешно выполнено",
                                    "Запись всех коэффициентов для температуры выполнена"};
    static const CoeffPageTables humi{kHumiFields, kHumiChecks,
                                    "Чтения всех коэффициентов для влажности успешно выполнено",
                                    "Запись всех коэффициентов для влажности успешно выполнена"};
    return page == CoeffPage::Temp ? temp : humi;
}

// ---- Conversions by field kind ----

const ParamInfo& InfoOf(const CalField& field) { return *FindParam(field.param); }

RawValue FieldToRaw(const CalField& field, const std::string& text, char32_t sep)
{
    const ParamInfo& info = InfoOf(field);
    if (info.kind == ParamKind::Integer) return RawValue{true, TextToInt(text)};
    return TextToRaw(text, info.scaleExponent, sep);
}

std::string RawToField(const CalField& field, std::int32_t raw, char32_t sep)
{
    const ParamInfo& info = InfoOf(field);
    if (info.kind == ParamKind::Integer) return IntToText(raw);
    return RawToText(raw, info.scaleExponent, sep);
}

bool Accepts(const RawValue& value, Range range) { return value.within(range.lo, range.hi); }

}  // namespace

std::span<const CalField> CalibrationFields(CalPage page)
{
    switch (page) {
    case CalPage::Temp: return kTempFields;
    case CalPage::Humi: return kHumiFields;
    case CalPage::Press: return kPressFields;
    }
    return {};
}

const CalField& SingleOpField(SingleOpId op) { return *kSingleOps[static_cast<std::size_t>(op)].field; }

OpResult CalibrationSingleRead(SingleOpId op, DeviceLink& link, char32_t sep)
{
    const SingleOpEntry& entry = kSingleOps[static_cast<std::size_t>(op)];
    OpResult result;
    const std::optional<std::int32_t> raw = link.readParam(entry.field->param);
    if (!raw) {
        result.fail(kNoLinkMessage);
        return result;
    }
    result.setText(entry.field->objectName, RawToField(*entry.field, *raw, sep));
    result.logLine(entry.readMessage);
    return result;
}

Checked<ParamWrite> CalibrationCheckSingle(SingleOpId op, const std::string& text, char32_t sep)
{
    const SingleOpEntry& entry = kSingleOps[static_cast<std::size_t>(op)];
    OpResult result;
    RawValue value;
    try {
        value = FieldToRaw(*entry.field, text, sep);
    } catch (const ConversionError& e) {
        result.refuseWithBox(e.what());
        return Refusal{std::move(result), entry.field->objectName};
    }
    if (!Accepts(value, entry.accepts)) {
        result.refuse(entry.errorMessage);
        return Refusal{std::move(result), entry.field->objectName};
    }
    return ParamWrite{entry.field->param, value.raw()};
}

OpResult CalibrationSingleWrite(SingleOpId op, const std::string& text, DeviceLink& link,
                                char32_t sep)
{
    return CheckThenSend(CalibrationCheckSingle(op, text, sep), [&](const ParamWrite& write) {
        OpResult result;
        if (result.taken(link.writeSequenceVerified({&write, 1})))
            result.logLine(kSingleOps[static_cast<std::size_t>(op)].writeMessage);
        return result;
    });
}

OpResult CalibrationReadAll(CoeffPage page, DeviceLink& link, char32_t sep)
{
    const CoeffPageTables& tables = CoeffTables(page);
    OpResult result;
    for (const CalField& field : tables.fields) {
        const std::optional<std::int32_t> raw = link.readParam(field.param);
        if (!raw) {
            // The fields read so far stay as read.
            result.fail(kNoLinkMessage);
            return result;
        }
        result.setText(field.objectName, RawToField(field, *raw, sep));
    }
    result.logLine(tables.readAllMessage);
    return result;
}

Checked<std::vector<ParamWrite>> CalibrationCheckAll(
    CoeffPage page, const std::map<std::string, std::string>& texts, char32_t sep)
{
    const CoeffPageTables& tables = CoeffTables(page);
    OpResult result;

    // Every conversion comes before the first range test.
    std::vector<RawValue> values;
    values.reserve(tables.fields.size());
    for (const CalField& field : tables.fields) {
        const auto it = texts.find(field.objectName);
        try {
            values.push_back(FieldToRaw(field, it != texts.end() ? it->second : std::string{}, sep));
        } catch (const ConversionError& e) {
            result.refuseWithBox(e.what());
            return Refusal{std::move(result), field.objectName};
        }
    }

    std::vector<ParamWrite> writes;
    writes.reserve(tables.fields.size());
    for (std::size_t i = 0; i < tables.fields.size(); ++i) {
        if (!Accepts(values[i], tables.checks[i].accepts)) {
            result.refuse(tables.checks[i].message);
            return Refusal{std::move(result), tables.fields[i].objectName};
        }
        writes.push_back({tables.fields[i].param, values[i].raw()});
    }
    return writes;
}

OpResult CalibrationWriteAll(CoeffPage page, const std::map<std::string, std::string>& texts,
                             DeviceLink& link, char32_t sep)
{
    return CheckThenSend(CalibrationCheckAll(page, texts, sep), [&](const std::vector<ParamWrite>& writes) {
        OpResult result;
        if (result.taken(link.writeSequenceVerified(writes)))
            result.logLine(CoeffTables(page).writeAllMessage);
        return result;
    });
}

OpResult FillCalibrationDefaults(CalPage page, const FactoryDefaults& defaults, char32_t sep)
{
    OpResult result;
    for (const CalField& field : CalibrationFields(page)) {
        // Every calibration parameter has an entry in the defaults table.
        result.setText(field.objectName, RawToField(field, defaults.get(field.param).value(), sep));
    }
    return result;
}

}  // namespace limer::pages
