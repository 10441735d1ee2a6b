// Every control the operator works with on the six pages, each described
// once: its objectName, what it holds (a parameter or the first of a block,
// whose kind and scale come from the parameter map), its widget, place,
// caption and label, its key filter, and the check a save applies to it. The window's
// widgets, key filters and device-control order and the pages' read and
// write tables come from these rows; the page logic and the command line
// name a field by its FieldId, never by its objectName.
//
// The rows live with their pages: logger_fields.cpp, wifi_fields.cpp,
// general_fields.cpp and calibration_fields.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "pages/interval_list.h"
#include "pages/numeric.h"

namespace limer::pages {

// The controls in the order in which they are switched on and off with the
// instrument's presence (the device-control order).
enum class FieldId : std::uint8_t {
    NumRecord,
    DeviceNumberRead,
    DeviceNumberWrite,
    DeviceInit,
    TempOffsetRead,
    TempOffsetWrite,
    TempSlopeRead,
    TempSlopeWrite,
    TempReadAll,
    TempWriteAll,
    TempDefault,
    DeviceNumber,
    TempOffset,
    TempSlope,
    TempCoeffA1,
    TempCoeffB1,
    TempCoeffC1,
    TempCoeffAlfa1,
    HumiOffset,
    HumiSlope,
    HumiCoeffA1,
    HumiCoeffB1,
    HumiCoeffC1,
    HumiCoeffAlfa1,
    HumiCoeffA2,
    HumiCoeffB2,
    HumiCoeffC2,
    HumiCoeffAlfa2,
    HumiOffsetRead,
    HumiOffsetWrite,
    HumiSlopeRead,
    HumiSlopeWrite,
    HumiDefault,
    HumiReadAll,
    HumiWriteAll,
    PressOffset,
    PressSlope,
    PressOffsetRead,
    PressOffsetWrite,
    PressSlopeRead,
    PressSlopeWrite,
    LogInterval,
    TLimitMin,
    TLimitMax,
    RHLimitMin,
    RHLimitMax,
    ClockTime,
    ClockDate,
    LogDefault,
    LogMemErase,
    LogReadAll,
    LogWriteAll,
    NetName,
    Password,
    IPAddr,
    Mask,
    Gateway,
    Port,
    DeviceName,
    WiFiInterval,
    WiFiDefault,
    WiFiReadAll,
    WiFiWriteAll,
    LogTemperature,
    LogHumidity,
    LogPressure,
};
inline constexpr std::size_t kFieldCount = static_cast<std::size_t>(FieldId::LogPressure) + 1;

enum class Page : std::uint8_t { Logger, WiFi, General, Temperature, Humidity, Pressure };

enum class Widget : std::uint8_t { LineEdit, AddressEdit, ComboBox, CheckBox, TimePicker, DatePicker, Button };

// What a line edit lets the operator type (see numeric.h).
enum class KeyFilter : std::uint8_t { None, SignedFloat, UnsignedFloat, Digit };

// The box a control sits in: its page, or one of the data logger page's
// group boxes.
enum class Group : std::uint8_t { Page, Channels, Clock, Levels };

// Where a control sits in its box, in pixels; its height comes from its
// widget. A button's y is that of the row it stands in.
struct Place {
    Group group;
    int x, y, width;
};

// The bottom row of a page's buttons: defaults, read all, write all.
inline constexpr int kButtonRow = 252;
inline constexpr Place kDefaultsButton{Group::Page, 302, kButtonRow, 100};
inline constexpr Place kReadAllButton{Group::Page, 407, kButtonRow, 100};
inline constexpr Place kWriteAllButton{Group::Page, 512, kButtonRow, 100};

struct Range {
    std::int64_t lo, hi;
};

// A value check: the raw values it accepts and the line that refuses any other.
struct RangeCheck {
    Range accepts{};
    const char* message = nullptr;  // nullptr: no check

    bool passes(const RawValue& value) const { return value.within(accepts.lo, accepts.hi); }
};

// A field with its own read and write buttons.
struct OwnButtons {
    const char* readDone;
    RangeCheck check;  // the own write's check, apart from the page's
    const char* writeDone;
};

// The label that names a field, in the same box, lined up with its row.
struct Label {
    const char* objectName = nullptr;  // nullptr: none
    const char* caption = nullptr;
    int x = 0, width = 0;
};

// How long a line edit's text may grow.
struct Length {
    int max = 0;  // 0: no limit
    bool typingOnly = false;  // a longer text read back shows whole
};

struct Field {
    FieldId id;
    const char* objectName;
    Widget widget;
    Place place;
    const char* caption = nullptr;  // buttons and check boxes
    std::uint16_t param = kNoParam;  // what it holds; the first of a block
    KeyFilter filter = KeyFilter::None;
    RangeCheck check{};  // the check of its page's save or write-all
    const OwnButtons* own = nullptr;
    Length length{};
    bool secret = false;  // shown as dots
    bool wifiSeriesOnly = false;  // only instruments with Wi-Fi keep it
    std::span<const IntervalEntry> (*items)() = nullptr;  // a combo box's list
    Label label{};

    static constexpr std::uint16_t kNoParam = 0xFFFF;
};

// The rows of a page, in the order of its layout and of its reads and writes.
std::span<const Field> PageFields(Page page);
const Field& FieldOf(FieldId id);
inline const char* Name(FieldId id) { return FieldOf(id).objectName; }
// Every row, by FieldId: the device-control order.
const std::array<const Field*, kFieldCount>& AllFields();

// A field's text as its parameter's kind and scale have it, and back.
// FieldToRaw throws ConversionError.
RawValue FieldToRaw(const Field& field, const std::string& text, char32_t separator);
std::string RawToFieldText(const Field& field, std::int32_t raw, char32_t separator);

}  // namespace limer::pages
