// The data logger page: the interval, the channels to record, the clock and
// the critical levels (kept by instruments with Wi-Fi only).
#include "device/params.h"
#include "pages/fields.h"
#include "pages/page_fields.h"

namespace limer::pages {
namespace {

using F = FieldId;
using W = Widget;
using K = KeyFilter;
using G = Group;

// clang-format off
const Field kLoggerFields[] = {
    {.id = F::LogInterval, .objectName = "ComboBoxLogInterval", .widget = W::ComboBox, .place = {G::Page, 124, 16, 128},
     .param = paramLogInterval, .items = LogIntervalEntries, .label = {"LabelInterval", "Интервал записи", 16, 104}},
    {.id = F::LogTemperature, .objectName = "CheckBoxTemperatureLog", .widget = W::CheckBox,
     .place = {G::Channels, 14, 26, 200}, .caption = "Температура"},
    {.id = F::LogHumidity, .objectName = "CheckBoxHumidityLog", .widget = W::CheckBox,
     .place = {G::Channels, 14, 52, 200}, .caption = "Влажность"},
    {.id = F::LogPressure, .objectName = "CheckBoxPressureLog", .widget = W::CheckBox,
     .place = {G::Channels, 14, 78, 200}, .caption = "Давление"},
    {.id = F::ClockTime, .objectName = "TimePickerRTC", .widget = W::TimePicker, .place = {G::Clock, 80, 28, 110}, .label = {"LabelTime", "Время", 14, 60}},
    {.id = F::ClockDate, .objectName = "DatePickerRTC", .widget = W::DatePicker, .place = {G::Clock, 80, 58, 110}, .label = {"LabelDate", "Дата", 14, 60}},
    {.id = F::TLimitMin, .objectName = "EditTLimitMin", .widget = W::LineEdit, .place = {G::Levels, 110, 46, 80},
     .param = paramTLimitMin, .filter = K::SignedFloat,
     .check = {{-600, 600}, "ОШИБКА! Минимальный критический уровень для температуры задан неправильно"},
     .wifiSeriesOnly = true},
    {.id = F::TLimitMax, .objectName = "EditTLimitMax", .widget = W::LineEdit, .place = {G::Levels, 200, 46, 80},
     .param = paramTLimitMax, .filter = K::SignedFloat,
     .check = {{-600, 600}, "ОШИБКА! Максимальный критический уровень для температуры задан неправильно"},
     .wifiSeriesOnly = true},
    {.id = F::RHLimitMin, .objectName = "EditRHLimitMin", .widget = W::LineEdit, .place = {G::Levels, 110, 74, 80},
     .param = paramRHLimitMin, .filter = K::UnsignedFloat,
     .check = {{-1000, 1000}, "ОШИБКА! Минимальный критический уровень для влажности задан неправильно"},
     .wifiSeriesOnly = true},
    {.id = F::RHLimitMax, .objectName = "EditRHLimitMax", .widget = W::LineEdit, .place = {G::Levels, 200, 74, 80},
     .param = paramRHLimitMax, .filter = K::UnsignedFloat,
     .check = {{-1000, 1000}, "ОШИБКА! Максимальный критический уровень для влажности задан неправильно"},
     .wifiSeriesOnly = true},
    {.id = F::LogMemErase, .objectName = "ButtonLogMemErase", .widget = W::Button, .place = {G::Page, 16, kButtonRow, 130},
     .caption = "Очистить память"},
    {.id = F::LogDefault, .objectName = "ButtonLogDefault", .widget = W::Button, .place = kDefaultsButton,
     .caption = "По умолчанию"},
    {.id = F::LogReadAll, .objectName = "ButtonLogReadAll", .widget = W::Button, .place = kReadAllButton,
     .caption = "Прочитать"},
    {.id = F::LogWriteAll, .objectName = "ButtonLogWriteAll", .widget = W::Button, .place = kWriteAllButton,
     .caption = "Сохранить"},
};
// clang-format on

}  // namespace

// The span holds every row in its declared order, including the wifiSeriesOnly critical levels.
std::span<const Field> LoggerFields() { return kLoggerFields; }

}  // namespace limer::pages
