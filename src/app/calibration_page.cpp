/*
 * Builds one calibration page from a row of a static table that describes each channel. The row
 * gives the page's object name, the setting and buttons for offset and slope, and, for channels
 * that have them, the coefficient buttons and heading. The constructor wires every button to a
 * method. Each method hands a function of the device link to the operation runner, which performs
 * the device work. Values to write are copied from the page when the button is clicked.
 */
#include "app/calibration_page.h"

#include <QLabel>
#include <optional>

#include "app/operation_runner.h"
#include "device/link.h"

namespace pages = limer::pages;
using B = ButtonId;
using S = pages::SettingId;
using limer::DeviceLink;
using pages::CalPage;
using pages::CoeffPage;

// A setting with its own read and write buttons.
struct OwnButtons {
    S value;
    B read, write;
};

// The page's buttons and the heading above its coefficients.
struct Coefficients {
    CoeffPage page;
    B defaults, readAll, writeAll;
    const char* headingName;
};

// ChannelOf indexes kChannels by CalPage's value, so the rows must keep that enum's order.
struct CalibrationChannel {
    CalPage page;
    const char* objectName;
    OwnButtons offset, slope;
    std::optional<Coefficients> coefficients;
};

namespace {

// clang-format off
const CalibrationChannel kChannels[] = {
    {CalPage::Temp, "TabSheet4",
     {S::TempOffset, B::TempOffsetRead, B::TempOffsetWrite}, {S::TempSlope, B::TempSlopeRead, B::TempSlopeWrite},
     Coefficients{CoeffPage::Temp, B::TempDefault, B::TempReadAll, B::TempWriteAll, "Label25"}},
    {CalPage::Humi, "TabSheet5",
     {S::HumiOffset, B::HumiOffsetRead, B::HumiOffsetWrite}, {S::HumiSlope, B::HumiSlopeRead, B::HumiSlopeWrite},
     Coefficients{CoeffPage::Humi, B::HumiDefault, B::HumiReadAll, B::HumiWriteAll, "Label36"}},
    {CalPage::Press, "TabSheet6",
     {S::PressOffset, B::PressOffsetRead, B::PressOffsetWrite}, {S::PressSlope, B::PressSlopeRead, B::PressSlopeWrite},
     std::nullopt},
};
// clang-format on

const CalibrationChannel& ChannelOf(CalPage page) { return kChannels[static_cast<std::size_t>(page)]; }

}  // namespace

// channel_ refers into the static table, so it stays valid for the page's lifetime.
CalibrationPage::CalibrationPage(PageContext& context, CalPage channel, QWidget* parent)
    : Page(context, pages::PageFor(channel), ChannelOf(channel).objectName, parent), channel_(ChannelOf(channel))
{
    layOut();
    for (const OwnButtons& own : {channel_.offset, channel_.slope}) {
        // The setting is captured by value, because own is a copy of an OwnButtons row that ends
        // with each loop pass.
        onClick(own.read, [this, value = own.value] { readOne(value); });
        onClick(own.write, [this, value = own.value] { writeOne(value); });
    }
    // Only channels with coefficients get these buttons wired, so readAll and writeAll are reached
    // only when coefficients are present.
    if (const auto& coefficients = channel_.coefficients) {
        onClick(coefficients->defaults, [this] { fillDefaults(); });
        onClick(coefficients->readAll, [this] { readAll(); });
        onClick(coefficients->writeAll, [this] { writeAll(); });
    }
}

void CalibrationPage::layOut()
{
    if (!channel_.coefficients) {
        // The pressure channel has no coefficients and so no heading; it still calls arrange, with
        // an empty list.
        arrange({});
        return;
    }
    auto* heading = MakeLabel(this, channel_.coefficients->headingName, "Коэффициенты:");
    arrange({{heading, Group::Page, {16, 90, 120, 17}}});
}

void CalibrationPage::fillDefaults()
{
    // Filling defaults is applied directly from the context's defaults, with no device link
    // involved.
    context_.operations.apply(pages::FillCalibrationDefaults(channel_.page, context_.defaults));
}

void CalibrationPage::readOne(S value)
{
    context_.operations.run([value](DeviceLink& link) { return pages::CalibrationSingleRead(value, link); });
}

void CalibrationPage::writeOne(S value)
{
    // values() is copied into the lambda at click time, so the write sends what the page showed
    // when the button was pressed.
    context_.operations.run(
        [value, values = values()](DeviceLink& link) { return pages::CalibrationSingleWrite(value, values, link); });
}

void CalibrationPage::readAll()
{
    context_.operations.run(
        [page = channel_.coefficients->page](DeviceLink& link) { return pages::CalibrationReadAll(page, link); });
}

void CalibrationPage::writeAll()
{
    context_.operations.run([page = channel_.coefficients->page, values = values()](DeviceLink& link) {
        return pages::CalibrationWriteAll(page, values, link);
    });
}
