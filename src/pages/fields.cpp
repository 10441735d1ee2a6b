/*
 * Indexes every page's rows by FieldId and converts a field's text using its parameter's kind and
 * scale. The index is built once from the six pages' tables. In debug builds it asserts that each
 * FieldId has exactly one row.
 */
#include "pages/fields.h"

#include <cassert>

#include "device/params.h"
#include "pages/page_fields.h"

namespace limer::pages {
namespace {

constexpr Page kPages[] = {Page::Logger, Page::WiFi, Page::General, Page::Temperature, Page::Humidity, Page::Pressure};

std::array<const Field*, kFieldCount> IndexById()
{
    std::array<const Field*, kFieldCount> byId{};
    for (Page page : kPages) {
        for (const Field& field : PageFields(page)) {
            // A FieldId's numeric value is its slot, so the array follows the device-control
            // order.
            const auto at = static_cast<std::size_t>(field.id);
            assert(byId[at] == nullptr && "a field described twice");
            byId[at] = &field;
        }
    }
    for ([[maybe_unused]] const Field* field : byId)
        assert(field != nullptr && "a field without a description");
    return byId;
}

const ParamInfo& InfoOf(const Field& field)
{
    const ParamInfo* info = FindParam(field.param);
    assert(info && "a value field without a parameter");
    return *info;
}

}  // namespace

std::span<const Field> PageFields(Page page)
{
    switch (page) {
    case Page::Logger:
        return LoggerFields();
    case Page::WiFi:
        return WiFiFields();
    case Page::General:
        return GeneralFields();
    case Page::Temperature:
        return TemperatureFields();
    case Page::Humidity:
        return HumidityFields();
    case Page::Pressure:
        return PressureFields();
    }
    // Reached only for a Page value outside the enum, and gives no rows.
    return {};
}

const std::array<const Field*, kFieldCount>& AllFields()
{
    // A function-local static, built on first use and kept for the rest of the program.
    static const std::array<const Field*, kFieldCount> byId = IndexById();
    return byId;
}

const Field& FieldOf(FieldId id) { return *AllFields()[static_cast<std::size_t>(id)]; }

RawValue FieldToRaw(const Field& field, const std::string& text, char32_t separator)
{
    const ParamInfo& info = InfoOf(field);
    // Integer parameters take plain digits. All others go through the parameter's scale exponent
    // and the given decimal separator.
    if (info.kind == ParamKind::Integer)
        return RawValue{true, TextToInt(text)};
    return TextToRaw(text, info.scaleExponent, separator);
}

std::string RawToFieldText(const Field& field, std::int32_t raw, char32_t separator)
{
    const ParamInfo& info = InfoOf(field);
    if (info.kind == ParamKind::Integer)
        return IntToText(raw);
    return RawToText(raw, info.scaleExponent, separator);
}

}  // namespace limer::pages
