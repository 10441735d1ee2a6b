#include "app/general_page.h"

#include <QLabel>

#include "app/operation_runner.h"
#include "device/link.h"
#include "pages/general.h"

namespace pages = limer::pages;
using F = pages::FieldId;
using limer::DeviceLink;

GeneralPage::GeneralPage(PageContext& context, QWidget* parent)
    : Page(context, pages::Page::General, "TabSheet3", parent)
{
    layOut();
    onClick(F::DeviceNumberRead, [this] { readNumber(); });
    onClick(F::DeviceNumberWrite, [this] { writeNumber(); });
    onClick(F::DeviceInit, [this] { initialise(); });
    onClick(F::NumRecord, [this] { readMemoryCounter(); });
}

void GeneralPage::layOut()
{
    // clang-format off
    BoxLayout page(this);
    page.row({{labelOf(F::DeviceNumber), 16, 18, 100, 17}, {field(F::DeviceNumber), 120, 16, 110, 21},
              {field(F::DeviceNumberRead), 240, 14, 90, 25}, {field(F::DeviceNumberWrite), 336, 14, 90, 25}});
    page.row({{field(F::DeviceInit), 16, 54, 130, 25}});
    page.row({{field(F::NumRecord), 16, 250, 75, 25}});
    // clang-format on
}

void GeneralPage::readNumber()
{
    context_.operations.run([](DeviceLink& link) { return pages::GeneralReadNumber(link); });
}

void GeneralPage::writeNumber()
{
    context_.operations.run(
        [number = text(F::DeviceNumber)](DeviceLink& link) { return pages::GeneralWriteNumber(number, link); });
}

void GeneralPage::initialise()
{
    // A copy: the worker must not reach into the window.
    context_.operations.run(
        [defaults = context_.defaults](DeviceLink& link) { return pages::GeneralInitialise(defaults, link); });
}

void GeneralPage::readMemoryCounter()
{
    context_.operations.run([](DeviceLink& link) { return pages::GeneralReadLogMem(link); });
}
