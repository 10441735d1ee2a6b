// The calibration pages, in the order of their layout. The value fields, in
// that order, are also the order of the page's read-all and write-all; offset
// and slope have their own read and write buttons, whose write has a range of its own: narrower than
// the write-all's for the temperature fields, wider for the humidity slope.
#include "device/params.h"
#include "pages/fields.h"
#include "pages/page_fields.h"

namespace limer::pages {
namespace {

using F = FieldId;
using W = Widget;
using K = KeyFilter;
using G = Group;

// The line edits of all three pages start at x 112 and are 110 wide, so each ends at 222; both
// button columns are placed from these two numbers.
constexpr int kEditX = 112;
constexpr int kEditWidth = 110;
// Read buttons start 10 px past the edit's right edge: 112 + 110 + 10 = 232. With their width of
// 80 they end at 312.
constexpr int kReadX = kEditX + kEditWidth + 10;
// Write buttons start at 112 + 110 + 96 = 318, which leaves 6 px after an 80-wide read button at
// 232.
constexpr int kWriteX = kEditX + kEditWidth + 96;
// Offset and slope each take a row of their own, and their read and write buttons stand at the
// same y.
constexpr int kOffsetY = 16;
constexpr int kSlopeY = 48;
constexpr int kCoeffY = 114;  // the first coefficient row
constexpr int kCoeffStep = 30;
// The humidity page's second coefficient column. Its edits span 330 to 440, so it sits to the
// right of the first column's read and write buttons.
constexpr int kSecondColumnX = 330;

// Coefficient row n. Rows 0 to 3 give y 114, 144, 174 and 204, so the last row stays above the
// bottom button row at 252 (kButtonRow).
constexpr int CoeffY(int row) { return kCoeffY + row * kCoeffStep; }

// The temperature offset's own write accepts ±1999999 raw. That is narrower than the ±2000000 of
// its row's write-all check, so the single write can refuse a value the write-all takes.
constexpr OwnButtons kTempOffsetOwn{"Чтение смещения для температуры успешно выполнено",
                                    {{-1999999, 1999999}, "ОШИБКА! Смещение для температуры задано неправильно"},
                                    "Запись смещения для температуры успешно выполнена"};
// Temperature slope: the own write accepts 1..1999, against the write-all's 1..2000.
constexpr OwnButtons kTempSlopeOwn{"Чтение усиления для температуры успешно выполнено",
                                   {{1, 1999}, "ОШИБКА! Усиление для температуры задано неправильно"},
                                   "Запись усиления для температуры успешно выполнена"};
// Humidity offset: the own range is the same ±200000 as the write-all's, and so is its refusal
// line.
constexpr OwnButtons kHumiOffsetOwn{"Чтение смещения для влажности успешно выполнено",
                                    {{-200000, 200000}, "ОШИБКА! Смещение для влажности задано неправильно"},
                                    "Запись смещения для влажности успешно выполнена"};
// Humidity slope: the own range begins at 0, below the write-all's 1, so here the own check is the
// wider of the two.
constexpr OwnButtons kHumiSlopeOwn{"Чтение усиления для влажности успешно выполнено",
                                   {{0, 200}, "ОШИБКА! Усиление для влажности задано неправильно"},
                                   "Запись усиления для влажности успешно выполнена"};
constexpr OwnButtons kPressOffsetOwn{"Чтение смещения для давлениия успешно выполнено",
                                     {{-100000, 100000}, "ОШИБКА! Смещение для давления заданно не правильно!"},
                                     "Запись смещения для давления успешно выполнена"};
constexpr OwnButtons kPressSlopeOwn{"Чтение усиления для давлениия успешно выполнено",
                                    {{0, 200}, "ОШИБКА! Усиление для давления задано неправильно"},
                                    "Запись усиления для давления успешно выполнена"};

// Builds a line-edit row in the page box with the common edit width. Unless they are given, the
// check stays empty (a nullptr message, no check) and own stays nullptr (no single read or write
// buttons).
constexpr Field Value(F id, const char* name, Label label, int x, int y, std::uint16_t param, K filter,
                      RangeCheck check = {}, const OwnButtons* own = nullptr)
{
    return {.id = id,
            .objectName = name,
            .widget = W::LineEdit,
            .place = {G::Page, x, y, kEditWidth},
            .param = param,
            .filter = filter,
            .check = check,
            .own = own,
            .label = label};
}

// The label of a field in the first column, and in the humidity page's second.
constexpr Label FirstColumn(const char* objectName, const char* caption) { return {objectName, caption, 16, 92}; }
// Second-column labels start at 272 and are 54 wide, so they end 4 px before the edits at 330.
// First-column labels likewise end at 16 + 92 = 108, 4 px before the edits at 112.
constexpr Label SecondColumn(const char* objectName, const char* caption) { return {objectName, caption, 272, 54}; }

// A button row sets only id, name, widget, place and caption. param stays kNoParam, and filter,
// check and own keep their defaults.
constexpr Field Button(F id, const char* name, const char* caption, Place place)
{
    return {.id = id, .objectName = name, .widget = W::Button, .place = place, .caption = caption};
}

// A button placed in the page box itself. The bottom-row buttons use the other overload with the
// shared places kDefaultsButton, kReadAllButton and kWriteAllButton (x 302, 407 and 512 on row
// 252).
constexpr Field Button(F id, const char* name, const char* caption, int x, int y, int width)
{
    return Button(id, name, caption, {G::Page, x, y, width});
}

// clang-format off
const Field kTemperatureFields[] = {
    Value(F::TempOffset, "EditTempOffset", FirstColumn("Label19", "Смещение"), kEditX, kOffsetY, paramTempOffset, K::SignedFloat,
          {{-2000000, 2000000}, "ОШИБКА ! Смещение для температуры заданно не правильно"}, &kTempOffsetOwn),
    Button(F::TempOffsetRead, "ButtonTempOffsetRead", "Чтение", kReadX, kOffsetY, 80),
    Button(F::TempOffsetWrite, "ButtonTempOffsetWrite", "Запись", kWriteX, kOffsetY, 80),
    Value(F::TempSlope, "EditTempSlope", FirstColumn("Label20", "Усиление"), kEditX, kSlopeY, paramTempSlope, K::UnsignedFloat,
          {{1, 2000}, "ОШИБКА ! Усиление для температуры заданно не правильно"}, &kTempSlopeOwn),
    Button(F::TempSlopeRead, "ButtonTempSlopeRead", "Чтение", kReadX, kSlopeY, 80),
    Button(F::TempSlopeWrite, "ButtonTempSlopeWrite", "Запись", kWriteX, kSlopeY, 80),
    Value(F::TempCoeffA1, "EditTempCoeffA1", FirstColumn("Label21", "А1"), kEditX, CoeffY(0), paramTempCoeffA1, K::SignedFloat,
          {{-300, 300}, "ОШИБКА ! Коэффициент А для температуры задан не правильно"}),
    Value(F::TempCoeffB1, "EditTempCoeffB1", FirstColumn("Label22", "В1"), kEditX, CoeffY(1), paramTempCoeffB1, K::SignedFloat,
          {{-10000, 10000}, "ОШИБКА ! Коэффициент В для температуры задан не правильно"}),
    Value(F::TempCoeffC1, "EditTempCoeffC1", FirstColumn("Label23", "С1"), kEditX, CoeffY(2), paramTempCoeffC1, K::Digit,
          {{-5000, 5000}, "ОШИБКА ! Коэффициент С для температуры задан не правильно"}),
    Value(F::TempCoeffAlfa1, "EditTempCoeffAlfa1", FirstColumn("Label24", "Alfa1"), kEditX, CoeffY(3), paramTempCoeffAlfa1, K::Digit,
          {{1, 2}, "ОШИБКА ! Коэффициент Alfa для температуры задан не правильно"}),
    Button(F::TempDefault, "ButtonTempDefault", "По умолчанию", kDefaultsButton),
    Button(F::TempReadAll, "ButtonTempReadAll", "Прочитать", kReadAllButton),
    Button(F::TempWriteAll, "ButtonTempWriteAll", "Записать", kWriteAllButton),
};
// clang-format on

// clang-format off
const Field kHumidityFields[] = {
    Value(F::HumiOffset, "EditHumiOffset", FirstColumn("Label26", "Смещение"), kEditX, kOffsetY, paramHumiOffset, K::SignedFloat,
          {{-200000, 200000}, "ОШИБКА! Смещение для влажности задано неправильно"}, &kHumiOffsetOwn),
    Button(F::HumiOffsetRead, "ButtonHumiOffsetRead", "Чтение", kReadX, kOffsetY, 80),
    Button(F::HumiOffsetWrite, "ButtonHumiOffsetWrite", "Запись", kWriteX, kOffsetY, 80),
    Value(F::HumiSlope, "EditHumiSlope", FirstColumn("Label27", "Усиление"), kEditX, kSlopeY, paramHumiSlope, K::UnsignedFloat,
          {{1, 200}, "ОШИБКА! Усиление для влажности задано неправильно"}, &kHumiSlopeOwn),
    Button(F::HumiSlopeRead, "ButtonHumiSlopeRead", "Чтение", kReadX, kSlopeY, 80),
    Button(F::HumiSlopeWrite, "ButtonHumiSlopeWrite", "Запись", kWriteX, kSlopeY, 80),
    Value(F::HumiCoeffA1, "EditHumiCoeffA1", FirstColumn("Label28", "A1"), kEditX, CoeffY(0), paramHumiCoeffA1, K::SignedFloat,
          {{-900, 900}, "ОШИБКА! Коэффициент A1 для влажности задан неправильно"}),
    Value(F::HumiCoeffB1, "EditHumiCoeffB1", FirstColumn("Label29", "B1"), kEditX, CoeffY(1), paramHumiCoeffB1, K::SignedFloat,
          {{-10000, 10000}, "ОШИБКА! Коэффициент B1 для влажности задан неправильно"}),
    Value(F::HumiCoeffC1, "EditHumiCoeffC1", FirstColumn("Label30", "C1"), kEditX, CoeffY(2), paramHumiCoeffC1, K::Digit,
          {{-8000, 8000}, "ОШИБКА! Коэффициент C1 для влажности задан неправильно"}),
    Value(F::HumiCoeffAlfa1, "EditHumiCoeffAlfa1", FirstColumn("Label31", "Alfa1"), kEditX, CoeffY(3), paramHumiCoeffAlfa1, K::Digit,
          {{1, 2}, "ОШИБКА! Коэффициент Alfa1 для влажности задан неправильно"}),
    Value(F::HumiCoeffA2, "EditHumiCoeffA2", SecondColumn("Label32", "A2"), kSecondColumnX, CoeffY(0), paramHumiCoeffA2, K::None,
          {{-300, 300}, "ОШИБКА! Коэффициент A2 для влажности задан неправильно"}),
    Value(F::HumiCoeffB2, "EditHumiCoeffB2", SecondColumn("Label33", "B2"), kSecondColumnX, CoeffY(1), paramHumiCoeffB2, K::None,
          {{-10000, 10000}, "ОШИБКА! Коэффициент B2 для влажности задан неправильно"}),
    Value(F::HumiCoeffC2, "EditHumiCoeffC2", SecondColumn("Label34", "C2"), kSecondColumnX, CoeffY(2), paramHumiCoeffC2, K::None,
          {{-8000, 8000}, "ОШИБКА! Коэффициент C2 для влажности задан неправильно"}),
    Value(F::HumiCoeffAlfa2, "EditHumiCoeffAlfa2", SecondColumn("Label35", "Alfa2"), kSecondColumnX, CoeffY(3), paramHumiCoeffAlfa2, K::None,
          {{1, 2}, "ОШИБКА! Коэффициент Alfa2 для влажности задан неправильно"}),
    Button(F::HumiDefault, "ButtonHumiDefault", "По умолчанию", kDefaultsButton),
    Button(F::HumiReadAll, "ButtonHumiReadAll", "Прочитать", kReadAllButton),
    Button(F::HumiWriteAll, "ButtonHumiWriteAll", "Записать", kWriteAllButton),
};
// clang-format on

// clang-format off
const Field kPressureFields[] = {
    Value(F::PressOffset, "EditPressOffset", FirstColumn("LabelPresOffset", "Смещение"), kEditX, kOffsetY, paramPressOffset, K::SignedFloat, {}, &kPressOffsetOwn),
    Button(F::PressOffsetRead, "ButtonPressOffsetRead", "Чтение", kReadX, kOffsetY, 80),
    Button(F::PressOffsetWrite, "ButtonPressOffsetWrite", "Запись", kWriteX, kOffsetY, 80),
    Value(F::PressSlope, "EditPressSlope", FirstColumn("LabelPresSlope", "Усиление"), kEditX, kSlopeY, paramPressSlope, K::UnsignedFloat, {}, &kPressSlopeOwn),
    Button(F::PressSlopeRead, "ButtonPressSlopeRead", "Чтение", kReadX, kSlopeY, 80),
    Button(F::PressSlopeWrite, "ButtonPressSlopeWrite", "Запись", kWriteX, kSlopeY, 80),
};
// clang-format on

}  // namespace

// The temperature rows hold offset and slope with their read and write buttons, then A1, B1, C1
// and Alfa1 on coefficient rows 0 to 3, then defaults, read-all and write-all. C1 and Alfa1 use
// the Digit key filter and the other values a float filter.
std::span<const Field> TemperatureFields() { return kTemperatureFields; }
// The humidity rows place the second column, A2 to Alfa2, after Alfa1 in the table, so read-all
// and write-all handle them after the whole first column. These four use KeyFilter::None.
std::span<const Field> HumidityFields() { return kHumidityFields; }
// The pressure rows hold only offset and slope with their own buttons and no bottom row, matching
// CoeffPage, which has no pressure member.
std::span<const Field> PressureFields() { return kPressureFields; }

}  // namespace limer::pages
