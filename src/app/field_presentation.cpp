/*
 * Holds the table of every control on the six pages and the lookups over it. Each page's controls
 * sit in a constant array of Control, in layout and tab order, and PageControls picks the array.
 * AllControls flattens the arrays once, in kPages order, into a vector of pointers; that vector is
 * the device-control order. DeviceControlIndex and ControlOf search it linearly, so a control is
 * known by its address in these arrays. A key missing from every table trips an assert, and
 * without asserts it falls back to the first control or to index 0.
 */
#include "app/field_presentation.h"

#include <array>
#include <cassert>
#include <optional>

namespace {

using limer::pages::Page;
using S = limer::pages::SettingId;
using B = ButtonId;
using W = Widget;
using K = KeyFilter;
using G = Group;

// ---- Data logger ----

// clang-format off
const Control kLoggerControls[] = {
    {.key = S::LogInterval, .objectName = "ComboBoxLogInterval", .widget = W::ComboBox, .place = {G::Page, 124, 16, 128},
     .label = {"LabelInterval", "Интервал записи", 16, 104}},
    {.key = S::LogTemperature, .objectName = "CheckBoxTemperatureLog", .widget = W::CheckBox,
     .place = {G::Channels, 14, 26, 200}, .caption = "Температура"},
    {.key = S::LogHumidity, .objectName = "CheckBoxHumidityLog", .widget = W::CheckBox,
     .place = {G::Channels, 14, 52, 200}, .caption = "Влажность"},
    {.key = S::LogPressure, .objectName = "CheckBoxPressureLog", .widget = W::CheckBox,
     .place = {G::Channels, 14, 78, 200}, .caption = "Давление"},
    {.key = S::Clock, .objectName = "TimePickerRTC", .widget = W::TimePicker, .place = {G::Clock, 80, 28, 110}, .label = {"LabelTime", "Время", 14, 60}},
    {.key = S::Clock, .objectName = "DatePickerRTC", .widget = W::DatePicker, .place = {G::Clock, 80, 58, 110}, .label = {"LabelDate", "Дата", 14, 60}},
    {.key = S::TLimitMin, .objectName = "EditTLimitMin", .widget = W::LineEdit, .place = {G::Levels, 110, 46, 80},
     .filter = K::SignedFloat, .spoken = {.name = "Температура, мин."}},
    {.key = S::TLimitMax, .objectName = "EditTLimitMax", .widget = W::LineEdit, .place = {G::Levels, 200, 46, 80},
     .filter = K::SignedFloat, .spoken = {.name = "Температура, макс."}},
    {.key = S::RHLimitMin, .objectName = "EditRHLimitMin", .widget = W::LineEdit, .place = {G::Levels, 110, 74, 80},
     .filter = K::UnsignedFloat, .spoken = {.name = "Влажность, мин."}},
    {.key = S::RHLimitMax, .objectName = "EditRHLimitMax", .widget = W::LineEdit, .place = {G::Levels, 200, 74, 80},
     .filter = K::UnsignedFloat, .spoken = {.name = "Влажность, макс."}},
    {.key = B::LogMemErase, .objectName = "ButtonLogMemErase", .widget = W::Button, .place = {G::Page, 16, kButtonRow, 130},
     .caption = "Очистить память"},
    {.key = B::LogDefault, .objectName = "ButtonLogDefault", .widget = W::Button, .place = kDefaultsButton,
     .caption = "По умолчанию"},
    {.key = B::LogReadAll, .objectName = "ButtonLogReadAll", .widget = W::Button, .place = kReadAllButton,
     .caption = "Прочитать"},
    {.key = B::LogWriteAll, .objectName = "ButtonLogWriteAll", .widget = W::Button, .place = kWriteAllButton,
     .caption = "Сохранить"},
};
// clang-format on

// ---- Wi-Fi ----

constexpr int kWiFiLabelX = 16;
constexpr int kWiFiLabelWidth = 90;
// Edits start at 112, six pixels past the end of the label column (16 + 90 = 106), so each label
// and its field share a row without overlapping.
constexpr int kWiFiEditX = 112;
// The network fields stand in rows 30 pixels apart from y 62: name at 62, password at 92, and so
// on to the port, the sixth, at 62 + 5 × 30 = 212, which stays above the button row at 252.
constexpr int kNetTop = 62;
constexpr int kNetStep = 30;
// The name fields hold at most this many characters (and bytes on the wire).
constexpr Length kNameLength{32};

// clang-format off
const Control kWiFiControls[] = {
    {.key = S::DeviceName, .objectName = "EditDeviceName", .widget = W::LineEdit, .place = {G::Page, kWiFiEditX, 16, 200},
     .length = kNameLength, .label = {"LabelDeviceName", "Имя", kWiFiLabelX, kWiFiLabelWidth},
     .spoken = {.description = "Имя прибора"}},
    {.key = S::WiFiInterval, .objectName = "ComboBoxWiFiInterval", .widget = W::ComboBox, .place = {G::Page, 462, 16, 150},
     .label = {"LabelWiFiInterval", "Интервал опроса", 350, 110}},
    {.key = S::NetName, .objectName = "EditNetName", .widget = W::LineEdit, .place = {G::Page, kWiFiEditX, kNetTop, 200},
     .length = kNameLength, .label = {"LabelNetName", "Имя", kWiFiLabelX, kWiFiLabelWidth},
     .spoken = {.description = "Имя сети Wi-Fi"}},
    {.key = S::Password, .objectName = "EditPassw", .widget = W::LineEdit,
     .place = {G::Page, kWiFiEditX, kNetTop + kNetStep, 200}, .length = kNameLength, .secret = true, .label = {"LabelPassw", "Пароль", kWiFiLabelX, kWiFiLabelWidth}},
    {.key = S::IPAddr, .objectName = "MaskEditIPAddr", .widget = W::AddressEdit,
     .place = {G::Page, kWiFiEditX, kNetTop + 2 * kNetStep, 120}, .label = {"LabelIPAddr", "IP адрес", kWiFiLabelX, kWiFiLabelWidth}},
    {.key = S::Mask, .objectName = "MaskEditMask", .widget = W::AddressEdit,
     .place = {G::Page, kWiFiEditX, kNetTop + 3 * kNetStep, 120}, .label = {"LabelMask", "Маска", kWiFiLabelX, kWiFiLabelWidth}},
    {.key = S::Gateway, .objectName = "MaskEditGateway", .widget = W::AddressEdit,
     .place = {G::Page, kWiFiEditX, kNetTop + 4 * kNetStep, 120}, .label = {"LabelGateway", "Шлюз", kWiFiLabelX, kWiFiLabelWidth}},
    // Five characters may be typed, enough for every port up to 65535. A
    // port read back shows whole whatever its length, so that the save's
    // check sees, and refuses, what the instrument holds instead of a cut value.
    {.key = S::Port, .objectName = "EditPort", .widget = W::LineEdit, .place = {G::Page, kWiFiEditX, kNetTop + 5 * kNetStep, 60},
     .length = {5, true}, .label = {"LabelPort", "Порт", kWiFiLabelX, kWiFiLabelWidth}},
    {.key = B::WiFiDefault, .objectName = "ButtonWiFiDefault", .widget = W::Button, .place = kDefaultsButton,
     .caption = "По умолчанию"},
    {.key = B::WiFiReadAll, .objectName = "ButtonWiFiReadAll", .widget = W::Button, .place = kReadAllButton,
     .caption = "Прочитать"},
    {.key = B::WiFiWriteAll, .objectName = "ButtonWiFiWriteAll", .widget = W::Button, .place = kWriteAllButton,
     .caption = "Сохранить"},
};
// clang-format on

// ---- General ----

// clang-format off
const Control kGeneralControls[] = {
    {.key = S::DeviceNumber, .objectName = "EditDeviceNumber", .widget = W::LineEdit, .place = {G::Page, 120, 16, 110},
     .filter = K::Digit, .label = {"Label16", "Номер прибора", 16, 100}},
    {.key = B::DeviceNumberRead, .objectName = "ButtonDeviceNumberRead", .widget = W::Button,
     .place = {G::Page, 240, 16, 90}, .caption = "Прочитать"},
    {.key = B::DeviceNumberWrite, .objectName = "ButtonDeviceNumberWrite", .widget = W::Button,
     .place = {G::Page, 336, 16, 90}, .caption = "Записать"},
    {.key = B::DeviceInit, .objectName = "ButtonDeviceInit", .widget = W::Button, .place = {G::Page, 16, 56, 130},
     .caption = "Инициализировать"},
    {.key = B::NumRecord, .objectName = "ButtonNumRecord", .widget = W::Button, .place = {G::Page, 16, kButtonRow, 75},
     .caption = "Button1"},
};
// clang-format on

// ---- Calibration ----

constexpr int kCalEditX = 112;
constexpr int kCalEditWidth = 110;
// Read and write buttons sit right of the 110-wide edits that start at 112: read at 112 + 110 + 10
// = 232 and write at 112 + 110 + 96 = 318. With FieldButton's width of 80, read ends at 312,
// leaving a six-pixel gap before write.
constexpr int kReadX = kCalEditX + kCalEditWidth + 10;
constexpr int kWriteX = kCalEditX + kCalEditWidth + 96;
constexpr int kOffsetY = 16;
constexpr int kSlopeY = 48;
constexpr int kCoeffY = 114;  // the first coefficient row
constexpr int kCoeffStep = 30;
constexpr int kSecondColumnX = 330;

// Coefficient rows go down in steps of 30 from 114, so row 0 is at 114 and row 3 at 114 + 3 × 30 =
// 204.
constexpr int CoeffY(int row) { return kCoeffY + row * kCoeffStep; }

// A calibration line edit for setting id, always kCalEditWidth wide in the page box. It has no
// length limit and no spoken text, and its key filter is whatever the caller passes.
constexpr Control Value(S id, const char* name, Label label, int x, int y, K filter)
{
    return {.key = id,
            .objectName = name,
            .widget = W::LineEdit,
            .place = {G::Page, x, y, kCalEditWidth},
            .filter = filter,
            .label = label};
}

// The label of a field in the first column, and in the humidity page's second.
constexpr Label FirstColumn(const char* objectName, const char* caption) { return {objectName, caption, 16, 92}; }
// The second column's label starts at 272 and is 54 wide, so it ends at 326, four pixels short of
// its edits at kSecondColumnX (330). First-column edits end at 112 + 110 = 222, well clear of it.
constexpr Label SecondColumn(const char* objectName, const char* caption) { return {objectName, caption, 272, 54}; }

// A plain button with its caption; place carries its own width, so the bottom-row buttons use the
// shared kDefaultsButton, kReadAllButton and kWriteAllButton boxes.
constexpr Control Button(B id, const char* name, const char* caption, Place place)
{
    return {.key = id, .objectName = name, .widget = W::Button, .place = place, .caption = caption};
}

// A read or write button beside its field: a screen reader also names the
// field it acts on, as each page has two of each.
constexpr Control FieldButton(B id, const char* name, const char* caption, int x, int y, const char* field)
{
    // Read and write buttons are always 80 wide: read spans 232 to 312 and write 318 to 398.
    Control c = Button(id, name, caption, {G::Page, x, y, 80});
    // Only the description is set; the name stays null, so a screen reader speaks the caption
    // ("Чтение" or "Запись") followed by the field it acts on.
    c.spoken.description = field;
    return c;
}

// clang-format off
const Control kTemperatureControls[] = {
    Value(S::TempOffset, "EditTempOffset", FirstColumn("Label19", "Смещение"), kCalEditX, kOffsetY, K::SignedFloat),
    FieldButton(B::TempOffsetRead, "ButtonTempOffsetRead", "Чтение", kReadX, kOffsetY, "Смещение"),
    FieldButton(B::TempOffsetWrite, "ButtonTempOffsetWrite", "Запись", kWriteX, kOffsetY, "Смещение"),
    Value(S::TempSlope, "EditTempSlope", FirstColumn("Label20", "Усиление"), kCalEditX, kSlopeY, K::UnsignedFloat),
    FieldButton(B::TempSlopeRead, "ButtonTempSlopeRead", "Чтение", kReadX, kSlopeY, "Усиление"),
    FieldButton(B::TempSlopeWrite, "ButtonTempSlopeWrite", "Запись", kWriteX, kSlopeY, "Усиление"),
    Value(S::TempCoeffA1, "EditTempCoeffA1", FirstColumn("Label21", "А1"), kCalEditX, CoeffY(0), K::SignedFloat),
    Value(S::TempCoeffB1, "EditTempCoeffB1", FirstColumn("Label22", "В1"), kCalEditX, CoeffY(1), K::SignedFloat),
    Value(S::TempCoeffC1, "EditTempCoeffC1", FirstColumn("Label23", "С1"), kCalEditX, CoeffY(2), K::Digit),
    Value(S::TempCoeffAlfa1, "EditTempCoeffAlfa1", FirstColumn("Label24", "Alfa1"), kCalEditX, CoeffY(3), K::Digit),
    Button(B::TempDefault, "ButtonTempDefault", "По умолчанию", kDefaultsButton),
    Button(B::TempReadAll, "ButtonTempReadAll", "Прочитать", kReadAllButton),
    Button(B::TempWriteAll, "ButtonTempWriteAll", "Записать", kWriteAllButton),
};

// The humidity page has a second coefficient column (A2 to Alfa2). Those edits use
// KeyFilter::None, so no key filter is attached to them.
const Control kHumidityControls[] = {
    Value(S::HumiOffset, "EditHumiOffset", FirstColumn("Label26", "Смещение"), kCalEditX, kOffsetY, K::SignedFloat),
    FieldButton(B::HumiOffsetRead, "ButtonHumiOffsetRead", "Чтение", kReadX, kOffsetY, "Смещение"),
    FieldButton(B::HumiOffsetWrite, "ButtonHumiOffsetWrite", "Запись", kWriteX, kOffsetY, "Смещение"),
    Value(S::HumiSlope, "EditHumiSlope", FirstColumn("Label27", "Усиление"), kCalEditX, kSlopeY, K::UnsignedFloat),
    FieldButton(B::HumiSlopeRead, "ButtonHumiSlopeRead", "Чтение", kReadX, kSlopeY, "Усиление"),
    FieldButton(B::HumiSlopeWrite, "ButtonHumiSlopeWrite", "Запись", kWriteX, kSlopeY, "Усиление"),
    Value(S::HumiCoeffA1, "EditHumiCoeffA1", FirstColumn("Label28", "A1"), kCalEditX, CoeffY(0), K::SignedFloat),
    Value(S::HumiCoeffB1, "EditHumiCoeffB1", FirstColumn("Label29", "B1"), kCalEditX, CoeffY(1), K::SignedFloat),
    Value(S::HumiCoeffC1, "EditHumiCoeffC1", FirstColumn("Label30", "C1"), kCalEditX, CoeffY(2), K::Digit),
    Value(S::HumiCoeffAlfa1, "EditHumiCoeffAlfa1", FirstColumn("Label31", "Alfa1"), kCalEditX, CoeffY(3), K::Digit),
    Value(S::HumiCoeffA2, "EditHumiCoeffA2", SecondColumn("Label32", "A2"), kSecondColumnX, CoeffY(0), K::None),
    Value(S::HumiCoeffB2, "EditHumiCoeffB2", SecondColumn("Label33", "B2"), kSecondColumnX, CoeffY(1), K::None),
    Value(S::HumiCoeffC2, "EditHumiCoeffC2", SecondColumn("Label34", "C2"), kSecondColumnX, CoeffY(2), K::None),
    Value(S::HumiCoeffAlfa2, "EditHumiCoeffAlfa2", SecondColumn("Label35", "Alfa2"), kSecondColumnX, CoeffY(3), K::None),
    Button(B::HumiDefault, "ButtonHumiDefault", "По умолчанию", kDefaultsButton),
    Button(B::HumiReadAll, "ButtonHumiReadAll", "Прочитать", kReadAllButton),
    Button(B::HumiWriteAll, "ButtonHumiWriteAll", "Записать", kWriteAllButton),
};

// The pressure page lists only offset and slope with their field buttons, and has no coefficient
// rows or bottom-row buttons.
const Control kPressureControls[] = {
    Value(S::PressOffset, "EditPressOffset", FirstColumn("LabelPresOffset", "Смещение"), kCalEditX, kOffsetY, K::SignedFloat),
    FieldButton(B::PressOffsetRead, "ButtonPressOffsetRead", "Чтение", kReadX, kOffsetY, "Смещение"),
    FieldButton(B::PressOffsetWrite, "ButtonPressOffsetWrite", "Запись", kWriteX, kOffsetY, "Смещение"),
    Value(S::PressSlope, "EditPressSlope", FirstColumn("LabelPresSlope", "Усиление"), kCalEditX, kSlopeY, K::UnsignedFloat),
    FieldButton(B::PressSlopeRead, "ButtonPressSlopeRead", "Чтение", kReadX, kSlopeY, "Усиление"),
    FieldButton(B::PressSlopeWrite, "ButtonPressSlopeWrite", "Запись", kWriteX, kSlopeY, "Усиление"),
};
// clang-format on

constexpr std::array kPages = {Page::Logger,      Page::WiFi,     Page::General,
                               Page::Temperature, Page::Humidity, Page::Pressure};

// Linear search over AllControls, so the first match in device-control order wins. The clock
// setting has two controls, and with no widget given this returns the time picker, which precedes
// the date picker in the logger table. Passing a widget kind picks the other one.
const Control* Find(const ControlKey& key, std::optional<Widget> widget = std::nullopt)
{
    for (const Control* c : AllControls())
        if (c->key == key && (!widget || c->widget == *widget))
            return c;
    // Without asserts, a missing key yields the first control (the log interval list) instead of
    // failing.
    assert(false && "a control not in the table");
    return AllControls().front();
}

}  // namespace

// Each case converts a whole array to a span, so its size comes from the array itself and grows
// with any row added to the table.
std::span<const Control> PageControls(Page page)
{
    switch (page) {
    case Page::Logger:
        return kLoggerControls;
    case Page::WiFi:
        return kWiFiControls;
    case Page::General:
        return kGeneralControls;
    case Page::Temperature:
        return kTemperatureControls;
    case Page::Humidity:
        return kHumidityControls;
    case Page::Pressure:
        return kPressureControls;
    }
    // Reached only for a Page value outside the six cases, and gives an empty span.
    return {};
}

const std::vector<const Control*>& AllControls()
{
    // Built on the first call and kept for the program's life. The pointers stay valid because
    // they point into static arrays. For example, the logger table has 14 controls, so
    // EditDeviceName, first on the Wi-Fi page, is at index 14, and Wi-Fi's 11 controls put
    // EditDeviceNumber at 25.
    static const std::vector<const Control*> all = [] {
        std::vector<const Control*> controls;
        for (Page page : kPages)
            for (const Control& c : PageControls(page))
                controls.push_back(&c);
        return controls;
    }();
    return all;
}

// Matches by address, not by value, so only a reference into the tables is found. A copy of a
// Control fails the assert and, without asserts, gets index 0.
std::size_t DeviceControlIndex(const Control& control)
{
    const auto& all = AllControls();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == &control)
            return i;
    assert(false && "a control not in the table");
    return 0;
}

// Each overload dereferences Find's result, which is never null because it falls back to the first
// control.
const Control& ControlOf(ButtonId button) { return *Find(button); }
const Control& ControlOf(limer::pages::SettingId setting) { return *Find(setting); }
const Control& ControlOf(limer::pages::SettingId setting, Widget widget) { return *Find(setting, widget); }
