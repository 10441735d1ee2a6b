// How the window shows every control of the six pages: for each setting its
// widget (the two clock pickers for the instrument's clock), and the
// buttons; each with its objectName, place, caption and label, key filter,
// length limit and whether it hides what is typed. What a setting is (its
// parameter, checks and messages) is the page logic's (pages/settings.h);
// this table only says how it looks. The controls are switched on and off
// with the instrument's presence in the order of the pages and, within a
// page, of its table: the device-control order.
#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "pages/settings.h"

enum class Widget : std::uint8_t { LineEdit, AddressEdit, ComboBox, CheckBox, TimePicker, DatePicker, Button };

// What a line edit lets the operator type (pages/numeric.h).
enum class KeyFilter : std::uint8_t { None, SignedFloat, UnsignedFloat, Digit };

// The page buttons, each with its handler.
enum class ButtonId : std::uint8_t {
    LogMemErase,
    LogDefault,
    LogReadAll,
    LogWriteAll,
    WiFiDefault,
    WiFiReadAll,
    WiFiWriteAll,
    DeviceNumberRead,
    DeviceNumberWrite,
    DeviceInit,
    NumRecord,
    TempOffsetRead,
    TempOffsetWrite,
    TempSlopeRead,
    TempSlopeWrite,
    TempDefault,
    TempReadAll,
    TempWriteAll,
    HumiOffsetRead,
    HumiOffsetWrite,
    HumiSlopeRead,
    HumiSlopeWrite,
    HumiDefault,
    HumiReadAll,
    HumiWriteAll,
    PressOffsetRead,
    PressOffsetWrite,
    PressSlopeRead,
    PressSlopeWrite,
};

// A control shows a setting or is a button.
using ControlKey = std::variant<limer::pages::SettingId, ButtonId>;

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

// The label that names a control, in the same box, lined up with its row.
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

// What a screen reader says of a control besides its caption or its label,
// where those alone would not tell it from another control of its page.
struct Spoken {
    const char* name = nullptr;  // nullptr: its caption, or its label's
    const char* description = nullptr;  // e.g. the field a button acts on
};

struct Control {
    ControlKey key;
    const char* objectName;
    Widget widget;
    Place place;
    const char* caption = nullptr;  // buttons and check boxes
    KeyFilter filter = KeyFilter::None;
    Length length{};
    bool secret = false;  // shown as dots
    Label label{};
    Spoken spoken{};
};

// The controls of a page, in the order of its layout and its tab key.
std::span<const Control> PageControls(limer::pages::Page page);
// Every control, in the device-control order.
const std::vector<const Control*>& AllControls();
// The place of a control in AllControls().
std::size_t DeviceControlIndex(const Control& control);
const Control& ControlOf(ButtonId button);
// The control of a setting; for the clock, the first of its two pickers.
const Control& ControlOf(limer::pages::SettingId setting);
// The control of a setting that is a widget of this kind (a clock picker).
const Control& ControlOf(limer::pages::SettingId setting, Widget widget);
