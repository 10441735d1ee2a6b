// The Wi-Fi page: the instrument's name and polling interval, and the
// network it joins. The texts are packed blocks of parameters; their checks
// are the page's own (wifi.cpp).
#include "device/params.h"
#include "pages/fields.h"
#include "pages/page_fields.h"

namespace limer::pages {
namespace {

using F = FieldId;
using W = Widget;
using G = Group;

constexpr int kLabelX = 16;
constexpr int kLabelWidth = 90;
constexpr int kEditX = 112;
constexpr int kNetTop = 62;
constexpr int kNetStep = 30;
// The name fields hold at most this many characters (and bytes on the wire).
constexpr Length kNameLength{32};

// clang-format off
const Field kWiFiFields[] = {
    {.id = F::DeviceName, .objectName = "EditDeviceName", .widget = W::LineEdit, .place = {G::Page, kEditX, 16, 200},
     .param = paramDeviceName, .length = kNameLength, .label = {"LabelDeviceName", "Имя", kLabelX, kLabelWidth}},
    {.id = F::WiFiInterval, .objectName = "ComboBoxWiFiInterval", .widget = W::ComboBox, .place = {G::Page, 462, 16, 150},
     .param = paramWiFiInterval, .items = WiFiIntervalEntries, .label = {"LabelWiFiInterval", "Интервал опроса", 350, 110}},
    {.id = F::NetName, .objectName = "EditNetName", .widget = W::LineEdit, .place = {G::Page, kEditX, kNetTop, 200},
     .param = paramNetName, .length = kNameLength, .label = {"LabelNetName", "Имя", kLabelX, kLabelWidth}},
    {.id = F::Password, .objectName = "EditPassw", .widget = W::LineEdit,
     .place = {G::Page, kEditX, kNetTop + kNetStep, 200}, .param = paramPassw, .length = kNameLength, .secret = true, .label = {"LabelPassw", "Пароль", kLabelX, kLabelWidth}},
    {.id = F::IPAddr, .objectName = "MaskEditIPAddr", .widget = W::AddressEdit,
     .place = {G::Page, kEditX, kNetTop + 2 * kNetStep, 120}, .param = paramIPAddr, .label = {"LabelIPAddr", "IP адрес", kLabelX, kLabelWidth}},
    {.id = F::Mask, .objectName = "MaskEditMask", .widget = W::AddressEdit,
     .place = {G::Page, kEditX, kNetTop + 3 * kNetStep, 120}, .param = paramMask, .label = {"LabelMask", "Маска", kLabelX, kLabelWidth}},
    {.id = F::Gateway, .objectName = "MaskEditGateway", .widget = W::AddressEdit,
     .place = {G::Page, kEditX, kNetTop + 4 * kNetStep, 120}, .param = paramGateway, .label = {"LabelGateway", "Шлюз", kLabelX, kLabelWidth}},
    // Five characters may be typed, enough for every port up to 65535. A
    // port read back shows whole whatever its length, so that the save's
    // check sees, and refuses, what the instrument holds instead of a cut value.
    {.id = F::Port, .objectName = "EditPort", .widget = W::LineEdit, .place = {G::Page, kEditX, kNetTop + 5 * kNetStep, 60},
     .param = paramPort, .length = {5, true}, .label = {"LabelPort", "Порт", kLabelX, kLabelWidth}},
    {.id = F::WiFiDefault, .objectName = "ButtonWiFiDefault", .widget = W::Button, .place = kDefaultsButton,
     .caption = "По умолчанию"},
    {.id = F::WiFiReadAll, .objectName = "ButtonWiFiReadAll", .widget = W::Button, .place = kReadAllButton,
     .caption = "Прочитать"},
    {.id = F::WiFiWriteAll, .objectName = "ButtonWiFiWriteAll", .widget = W::Button, .place = kWriteAllButton,
     .caption = "Сохранить"},
};
// clang-format on

}  // namespace

std::span<const Field> WiFiFields() { return kWiFiFields; }

}  // namespace limer::pages
