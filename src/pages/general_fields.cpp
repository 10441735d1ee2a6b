// The general service page: the instrument number, initialisation and the
// memory counter.
#include "device/params.h"
#include "pages/fields.h"
#include "pages/page_fields.h"

namespace limer::pages {
namespace {

using F = FieldId;
using W = Widget;
using G = Group;

// clang-format off
const Field kGeneralFields[] = {
    {.id = F::DeviceNumber, .objectName = "EditDeviceNumber", .widget = W::LineEdit, .place = {G::Page, 120, 16, 110},
     .param = paramDeviceNumber, .filter = KeyFilter::Digit, .label = {"Label16", "Номер прибора", 16, 100}},
    {.id = F::DeviceNumberRead, .objectName = "ButtonDeviceNumberRead", .widget = W::Button,
     .place = {G::Page, 240, 16, 90}, .caption = "Прочитать"},
    {.id = F::DeviceNumberWrite, .objectName = "ButtonDeviceNumberWrite", .widget = W::Button,
     .place = {G::Page, 336, 16, 90}, .caption = "Записать"},
    {.id = F::DeviceInit, .objectName = "ButtonDeviceInit", .widget = W::Button, .place = {G::Page, 16, 56, 130},
     .caption = "Инициализировать"},
    {.id = F::NumRecord, .objectName = "ButtonNumRecord", .widget = W::Button, .place = {G::Page, 16, kButtonRow, 75},
     .caption = "Button1"},
};
// clang-format on

}  // namespace

// The number edit accepts only digits and has no range check. Its read and write buttons follow on
// the same row at 240 and 336, the initialise button sits below it at y 56, and NumRecord stands
// at x 16 on the bottom button row.
std::span<const Field> GeneralFields() { return kGeneralFields; }

}  // namespace limer::pages
