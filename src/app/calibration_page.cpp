#include "app/calibration_page.h"

#include <QLabel>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/field_widgets.h"
#include "app/operation_runner.h"
#include "device/link.h"

namespace pages = limer::pages;
using F = pages::FieldId;
using limer::DeviceLink;
using pages::CalPage;
using pages::CoeffPage;

// A field with its own read and write buttons.
struct OwnButtons {
    F value, read, write;
};

struct CalibrationChannel {
    CalPage page;
    pages::Page rows;
    const char* objectName;
    OwnButtons offset, slope;
    std::optional<CoeffPage> coefficients;  // the page's buttons and its coefficient fields
    F defaults, readAll, writeAll;
};

namespace {

// clang-format off
const CalibrationChannel kChannels[] = {
    {CalPage::Temp, pages::Page::Temperature, "TabSheet4",
     {F::TempOffset, F::TempOffsetRead, F::TempOffsetWrite}, {F::TempSlope, F::TempSlopeRead, F::TempSlopeWrite},
     CoeffPage::Temp, F::TempDefault, F::TempReadAll, F::TempWriteAll},
    {CalPage::Humi, pages::Page::Humidity, "TabSheet5",
     {F::HumiOffset, F::HumiOffsetRead, F::HumiOffsetWrite}, {F::HumiSlope, F::HumiSlopeRead, F::HumiSlopeWrite},
     CoeffPage::Humi, F::HumiDefault, F::HumiReadAll, F::HumiWriteAll},
    {CalPage::Press, pages::Page::Pressure, "TabSheet6",
     {F::PressOffset, F::PressOffsetRead, F::PressOffsetWrite}, {F::PressSlope, F::PressSlopeRead, F::PressSlopeWrite},
     std::nullopt, {}, {}, {}},
};
// clang-format on

// The heading above the coefficients of each page that has them.
const char* CoefficientsLabelName(CoeffPage page) { return page == CoeffPage::Temp ? "Label25" : "Label36"; }

constexpr int kCoefficientsPerColumn = 4;

}  // namespace

CalibrationPage::CalibrationPage(PageContext& context, CalPage channel, QWidget* parent)
    : Page(context, kChannels[static_cast<std::size_t>(channel)].rows,
           kChannels[static_cast<std::size_t>(channel)].objectName, parent),
      channel_(kChannels[static_cast<std::size_t>(channel)])
{
    layOut();
    for (const OwnButtons& own : {channel_.offset, channel_.slope}) {
        onClick(own.read, [this, value = own.value] { readOne(value); });
        onClick(own.write, [this, value = own.value] { writeOne(value); });
    }
    if (channel_.coefficients) {
        onClick(channel_.defaults, [this] { fillDefaults(); });
        onClick(channel_.readAll, [this] { readAll(); });
        onClick(channel_.writeAll, [this] { writeAll(); });
    }
}

void CalibrationPage::layOut()
{
    BoxLayout page(this);
    int y = 16;
    for (const OwnButtons& own : {channel_.offset, channel_.slope}) {
        page.row({{labelOf(own.value), 16, y + 2, 92, 17},
                  {field(own.value), 112, y, 110, 21},
                  {field(own.read), 232, y - 2, 80, 25},
                  {field(own.write), 318, y - 2, 80, 25}});
        y += 32;
    }
    if (!channel_.coefficients)
        return;

    auto* heading = MakeLabel(this, CoefficientsLabelName(*channel_.coefficients), "Коэффициенты:");
    page.row({{heading, 16, 90, 120, 17}});
    // The coefficients in columns of four, in the order of the page's reads.
    std::vector<F> coefficients;
    for (const pages::Field* f : pages::CalibrationFields(channel_.page)) {
        if (f->id != channel_.offset.value && f->id != channel_.slope.value)
            coefficients.push_back(f->id);
    }
    for (std::size_t i = 0; i < kCoefficientsPerColumn && i < coefficients.size(); ++i) {
        const int top = 114 + static_cast<int>(i) * 30;
        const F first = coefficients[i];
        if (i + kCoefficientsPerColumn < coefficients.size()) {
            const F second = coefficients[i + kCoefficientsPerColumn];
            page.row({{labelOf(first), 16, top + 2, 92, 17},
                      {field(first), 112, top, 110, 21},
                      {labelOf(second), 272, top + 2, 54, 17},
                      {field(second), 330, top, 110, 21}});
        } else {
            page.row({{labelOf(first), 16, top + 2, 92, 17}, {field(first), 112, top, 110, 21}});
        }
    }
    page.row({{field(channel_.defaults), 302, 250, 100, 25},
              {field(channel_.readAll), 407, 250, 100, 25},
              {field(channel_.writeAll), 512, 250, 100, 25}});
}

void CalibrationPage::fillDefaults()
{
    context_.operations.apply(pages::FillCalibrationDefaults(channel_.page, context_.defaults, DecimalSeparator()));
}

void CalibrationPage::readOne(F value)
{
    context_.operations.run(
        [value, sep = DecimalSeparator()](DeviceLink& link) { return pages::CalibrationSingleRead(value, link, sep); });
}

void CalibrationPage::writeOne(F value)
{
    context_.operations.run([value, sep = DecimalSeparator(), typed = text(value)](DeviceLink& link) {
        return pages::CalibrationSingleWrite(value, typed, link, sep);
    });
}

void CalibrationPage::readAll()
{
    context_.operations.run([page = *channel_.coefficients, sep = DecimalSeparator()](DeviceLink& link) {
        return pages::CalibrationReadAll(page, link, sep);
    });
}

void CalibrationPage::writeAll()
{
    std::map<std::string, std::string> texts;
    for (const pages::Field* f : pages::CalibrationFields(channel_.page))
        texts[f->objectName] = text(f->id);
    context_.operations.run([page = *channel_.coefficients, sep = DecimalSeparator(), texts = std::move(texts)](
                                DeviceLink& link) { return pages::CalibrationWriteAll(page, texts, link, sep); });
}
