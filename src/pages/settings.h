// Every setting of the six pages, one row each (the row's fields are told
// in setting_row.h). The page logic reads, checks, writes and fills a page
// from its rows; limerctl takes its profile keys from them; the window
// shows each one with the widget its own table gives it.
//
// A page's rows stand in the order in which its save judges them and in
// which they are read and written (a row marked checkedLast is judged after
// the others). The ids follow the rows: row i has id i.
#pragma once

#include <span>

#include "device/params.h"
#include "pages/setting_row.h"

namespace limer::pages {

// The value of each id is the index of its row in kRows, which SettingOf relies on and the
// static_assert below checks; a new setting needs its id here and its row at the same place in the
// table. This is the definition of the type that setting_value.h declares.
enum class SettingId : std::uint8_t {
    // Data logger
    LogInterval,
    // The three channel flags share paramLogChannels as bits 0 to 2, and only this first one
    // carries the message for a save with none set; the page defaults turn on bits 0 and 1, so the
    // parameter is written as the value 3.
    LogTemperature,
    LogHumidity,
    LogPressure,
    // A DateTime row: no parameter and no profile key, and its default leaves it as it is; its
    // value becomes the plan's clock, sent before the write sequence.
    Clock,
    // Scale 1, so the save accepts -60.0 to 60.0 while a read trusts only -30.0 to 60.0: a saved
    // -45.0 (raw -450) is read back as a value not to be trusted and read again. The save also
    // refuses it when it is above TLimitMax.
    TLimitMin,
    TLimitMax,
    // The save accepts -100.0 to 100.0 (raw -1000 to 1000), a read trusts only 0 to 1000; it must
    // not exceed RHLimitMax.
    RHLimitMin,
    RHLimitMax,
    // Wi-Fi
    WiFiInterval,
    // Marked checkedLast, so although it stands second on the page, its empty and fit checks run
    // after the port and address checks; its 32-byte block spans 8 parameters.
    DeviceName,
    NetName,
    Password,
    // A 16-byte block of 4 parameters; a save writes the normalised address and logs that text as
    // a line once its writes are out.
    IPAddr,
    Mask,
    Gateway,
    // Digits typing: a text that is not plain digits is refused with the port message, not stopped
    // as a conversion error; the save and a read both take 0 to 65535, and the default is 8888.
    Port,
    // General
    DeviceNumber,
    // Temperature
    TempOffset,
    TempSlope,
    // At scale 3 the save of the whole page takes raw 1 to 2000 (0.001 to 2.000), while the
    // slope's own write takes only 1 to 1999.
    TempCoeffA1,
    TempCoeffB1,
    TempCoeffC1,
    // Scale 0, so the value is a whole number and the page save accepts only 1 or 2.
    TempCoeffAlfa1,
    // Humidity
    HumiOffset,
    // Scale 2: the page save takes raw 1 to 200 (0.01 to 2.00), while the slope's own write also
    // takes 0.
    HumiSlope,
    HumiCoeffA1,
    HumiCoeffB1,
    HumiCoeffC1,
    HumiCoeffAlfa1,
    HumiCoeffA2,
    HumiCoeffB2,
    HumiCoeffC2,
    HumiCoeffAlfa2,
    // Pressure
    PressOffset,
    // The pressure rows have no page check message, so the page save judges no range for them;
    // only their own buttons check 0 to 200 here and -100000 to 100000 for the offset.
    PressSlope,
};

namespace rows {

using S = SettingId;
using P = Page;
using K = SettingKind;
using A = Ability;

// A calibration number: its page check and its factory default.
constexpr Setting Calibration(S id, P page, std::uint16_t param, int scale, Range accepts, const char* message,
                              const char* key, OwnButtons own = {})
{
    // Each calibration row takes its parameter's factory default and decimal typing; trusted is
    // left at kAnyRaw, so any value read back is trusted, and a row given no own buttons has a
    // null readDone.
    return {.id = id,
            .page = page,
            .kind = K::Number,
            .param = param,
            .scale = scale,
            .check = {accepts, message},
            .own = own,
            .pageDefault = kFactoryDefault,
            .profileKey = key};
}

// A number the data logger keeps only when it has critical levels.
constexpr Setting Level(S id, std::uint16_t param, Range accepts, const char* message, Range trusted, const char* key,
                        OrderCheck order = {})
{
    // Scale 1, so raw 250 shows as 25.0; needing CriticalLevels, these rows are left out of a read
    // with a series that lacks it. Only the minimum rows pass an order check.
    return {.id = id,
            .page = P::Logger,
            .kind = K::Number,
            .param = param,
            .scale = 1,
            .check = {accepts, message},
            .order = order,
            .trusted = trusted,
            .pageDefault = kFactoryDefault,
            .needs = A::CriticalLevels,
            .profileKey = key};
}

// clang-format off
inline constexpr Setting kRows[] = {
    // ---- Data logger ----
    {.id = S::LogInterval, .page = P::Logger, .kind = K::Choice, .param = paramLogInterval,
     .choices = LogIntervalEntries, .firstCode = 2, .trusted = {0, 12}, .pageDefault = DefaultValue(0), .profileKey = "interval"},
    {.id = S::LogTemperature, .page = P::Logger, .kind = K::Flag, .param = paramLogChannels, .bit = 0,
     .emptyMessage = "Ошибка! необходимо выбрать хотя бы один измеряемый параметр для сохранения в память",
     .pageDefault = DefaultValue(1), .profileKey = "temperature"},
    {.id = S::LogHumidity, .page = P::Logger, .kind = K::Flag, .param = paramLogChannels, .bit = 1,
     .pageDefault = DefaultValue(1), .profileKey = "humidity"},
    {.id = S::LogPressure, .page = P::Logger, .kind = K::Flag, .param = paramLogChannels, .bit = 2,
     .pageDefault = DefaultValue(0), .profileKey = "pressure"},
    {.id = S::Clock, .page = P::Logger, .kind = K::DateTime},
    // The levels a save accepts are wider than those a read trusts.
    Level(S::TLimitMin, paramTLimitMin, {-600, 600}, "ОШИБКА! Минимальный критический уровень для температуры задан неправильно",
          {-300, 600}, "t_min", {S::TLimitMax, "ОШИБКА! Критические уровни для температуры заданы неправильно"}),
    Level(S::TLimitMax, paramTLimitMax, {-600, 600}, "ОШИБКА! Максимальный критический уровень для температуры задан неправильно",
          {-300, 600}, "t_max"),
    Level(S::RHLimitMin, paramRHLimitMin, {-1000, 1000}, "ОШИБКА! Минимальный критический уровень для влажности задан неправильно",
          {0, 1000}, "rh_min", {S::RHLimitMax, "ОШИБКА! Критические уровни для влажности заданы неправильно"}),
    Level(S::RHLimitMax, paramRHLimitMax, {-1000, 1000}, "ОШИБКА! Максимальный критический уровень для влажности задан неправильно",
          {0, 1000}, "rh_max"),

    // ---- Wi-Fi ----
    {.id = S::WiFiInterval, .page = P::WiFi, .kind = K::Choice, .param = paramWiFiInterval,
     .choices = WiFiIntervalEntries, .firstCode = 1, .trusted = {1, 12}, .pageDefault = DefaultValue(0), .profileKey = "interval"},
    {.id = S::DeviceName, .page = P::WiFi, .kind = K::Text, .param = paramDeviceName, .bytes = 32,
     .check = {.message = "ОШИБКА! Название устройства задано не корректно!"},
     .emptyMessage = "ОШИБКА! Название устройства не заданно!", .checkedLast = true,
     .pageDefault = DefaultText("box"), .profileKey = "device_name"},
    {.id = S::NetName, .page = P::WiFi, .kind = K::Text, .param = paramNetName, .bytes = 32,
     .check = {.message = "ОШИБКА! Название сети задано не корректно!"},
     .emptyMessage = "ОШИБКА! Название сети не заданно!", .pageDefault = DefaultText("esp"), .profileKey = "network"},
    {.id = S::Password, .page = P::WiFi, .kind = K::Text, .param = paramPassw, .bytes = 32,
     .check = {.message = "ОШИБКА! Пароль сети задан не корректно!"},
     .emptyMessage = "ОШИБКА! Пароль сети не задан!", .pageDefault = kNetPasswordDefault, .profileKey = "password"},
    {.id = S::IPAddr, .page = P::WiFi, .kind = K::Address, .param = paramIPAddr, .bytes = 16,
     .check = {.message = "ОШИБКА! IP адрес задан не корректно!"}, .pageDefault = DefaultText("192.168.1.101"), .profileKey = "ip"},
    {.id = S::Mask, .page = P::WiFi, .kind = K::Address, .param = paramMask, .bytes = 16,
     .check = {.message = "ОШИБКА! Маска задана не корректно!"}, .pageDefault = DefaultText("255.255.255.0"), .profileKey = "mask"},
    {.id = S::Gateway, .page = P::WiFi, .kind = K::Address, .param = paramGateway, .bytes = 16,
     .check = {.message = "ОШИБКА! Шлюз задан не корректно!"}, .pageDefault = DefaultText("192.168.1.1"), .profileKey = "gateway"},
    {.id = S::Port, .page = P::WiFi, .kind = K::Number, .param = paramPort, .typing = Typing::Digits,
     .check = {{0, 65535}, "ОШИБКА! Порт задан не корректно!"}, .trusted = {0, 65535}, .pageDefault = DefaultValue(8888),
     .profileKey = "port"},

    // ---- General ----
    {.id = S::DeviceNumber, .page = P::General, .kind = K::Number, .param = paramDeviceNumber, .profileKey = "number"},

    // ---- Temperature: the write-all's ranges; offset and slope have narrower ones of their own ----
    Calibration(S::TempOffset, P::Temperature, paramTempOffset, 5, {-2000000, 2000000},
                "ОШИБКА ! Смещение для температуры заданно не правильно", "temp_offset",
                {"Чтение смещения для температуры успешно выполнено",
                 {{-1999999, 1999999}, "ОШИБКА! Смещение для температуры задано неправильно"},
                 "Запись смещения для температуры успешно выполнена"}),
    Calibration(S::TempSlope, P::Temperature, paramTempSlope, 3, {1, 2000},
                "ОШИБКА ! Усиление для температуры заданно не правильно", "temp_slope",
                {"Чтение усиления для температуры успешно выполнено",
                 {{1, 1999}, "ОШИБКА! Усиление для температуры задано неправильно"},
                 "Запись усиления для температуры успешно выполнена"}),
    Calibration(S::TempCoeffA1, P::Temperature, paramTempCoeffA1, 2, {-300, 300},
                "ОШИБКА ! Коэффициент А для температуры задан не правильно", "temp_coeff_a1"),
    Calibration(S::TempCoeffB1, P::Temperature, paramTempCoeffB1, 4, {-10000, 10000},
                "ОШИБКА ! Коэффициент В для температуры задан не правильно", "temp_coeff_b1"),
    Calibration(S::TempCoeffC1, P::Temperature, paramTempCoeffC1, 2, {-5000, 5000},
                "ОШИБКА ! Коэффициент С для температуры задан не правильно", "temp_coeff_c1"),
    Calibration(S::TempCoeffAlfa1, P::Temperature, paramTempCoeffAlfa1, 0, {1, 2},
                "ОШИБКА ! Коэффициент Alfa для температуры задан не правильно", "temp_coeff_alfa1"),

    // ---- Humidity: the slope's own write accepts 0, the write-all does not ----
    Calibration(S::HumiOffset, P::Humidity, paramHumiOffset, 4, {-200000, 200000},
                "ОШИБКА! Смещение для влажности задано неправильно", "humi_offset",
                {"Чтение смещения для влажности успешно выполнено",
                 {{-200000, 200000}, "ОШИБКА! Смещение для влажности задано неправильно"},
                 "Запись смещения для влажности успешно выполнена"}),
    Calibration(S::HumiSlope, P::Humidity, paramHumiSlope, 2, {1, 200},
                "ОШИБКА! Усиление для влажности задано неправильно", "humi_slope",
                {"Чтение усиления для влажности успешно выполнено",
                 {{0, 200}, "ОШИБКА! Усиление для влажности задано неправильно"},
                 "Запись усиления для влажности успешно выполнена"}),
    Calibration(S::HumiCoeffA1, P::Humidity, paramHumiCoeffA1, 2, {-900, 900},
                "ОШИБКА! Коэффициент A1 для влажности задан неправильно", "humi_coeff_a1"),
    Calibration(S::HumiCoeffB1, P::Humidity, paramHumiCoeffB1, 4, {-10000, 10000},
                "ОШИБКА! Коэффициент B1 для влажности задан неправильно", "humi_coeff_b1"),
    Calibration(S::HumiCoeffC1, P::Humidity, paramHumiCoeffC1, 2, {-8000, 8000},
                "ОШИБКА! Коэффициент C1 для влажности задан неправильно", "humi_coeff_c1"),
    Calibration(S::HumiCoeffAlfa1, P::Humidity, paramHumiCoeffAlfa1, 0, {1, 2},
                "ОШИБКА! Коэффициент Alfa1 для влажности задан неправильно", "humi_coeff_alfa1"),
    Calibration(S::HumiCoeffA2, P::Humidity, paramHumiCoeffA2, 2, {-300, 300},
                "ОШИБКА! Коэффициент A2 для влажности задан неправильно", "humi_coeff_a2"),
    Calibration(S::HumiCoeffB2, P::Humidity, paramHumiCoeffB2, 4, {-10000, 10000},
                "ОШИБКА! Коэффициент B2 для влажности задан неправильно", "humi_coeff_b2"),
    Calibration(S::HumiCoeffC2, P::Humidity, paramHumiCoeffC2, 2, {-8000, 8000},
                "ОШИБКА! Коэффициент C2 для влажности задан неправильно", "humi_coeff_c2"),
    Calibration(S::HumiCoeffAlfa2, P::Humidity, paramHumiCoeffAlfa2, 0, {1, 2},
                "ОШИБКА! Коэффициент Alfa2 для влажности задан неправильно", "humi_coeff_alfa2"),

    // ---- Pressure: no write-all, only the own buttons ----
    Calibration(S::PressOffset, P::Pressure, paramPressOffset, 3, {0, 0}, nullptr, "press_offset",
                {"Чтение смещения для давлениия успешно выполнено",
                 {{-100000, 100000}, "ОШИБКА! Смещение для давления заданно не правильно!"},
                 "Запись смещения для давления успешно выполнена"}),
    Calibration(S::PressSlope, P::Pressure, paramPressSlope, 2, {0, 0}, nullptr, "press_slope",
                {"Чтение усиления для давлениия успешно выполнено",
                 {{0, 200}, "ОШИБКА! Усиление для давления задано неправильно"},
                 "Запись усиления для давления успешно выполнена"}),
};
// clang-format on

}  // namespace rows

inline constexpr std::size_t kSettingCount = std::size(rows::kRows);

// Constexpr, so the static_assert runs it at compile time and a misplaced row stops the build.
constexpr bool RowsInIdOrderAndGroupedByPage()
{
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        // An id that differs from its index would make SettingOf hand back another setting's row.
        if (static_cast<std::size_t>(rows::kRows[i].id) != i)
            return false;
        // Page values never decrease, so each page's rows are contiguous and in enum order, which
        // the single walk in PageSettings needs to find every row of a page.
        if (i > 0 && rows::kRows[i].page < rows::kRows[i - 1].page)
            return false;
    }
    return true;
}
static_assert(RowsInIdOrderAndGroupedByPage(), "settings rows stand in id order, page by page");

// A direct index with no search, valid by the id-equals-index rule checked above.
constexpr const Setting& SettingOf(SettingId id) { return rows::kRows[static_cast<std::size_t>(id)]; }
constexpr std::span<const Setting> AllSettings() { return rows::kRows; }
// The rows of a page, in their order.
std::span<const Setting> PageSettings(Page page);

}  // namespace limer::pages
