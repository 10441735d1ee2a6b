/*
 * Wires the general page's four buttons to device operations: each click hands the shared
 * operation runner a lambda that gets only the device link and what it captured, so the work done
 * on the device never reaches into the window.
 */
#include "app/general_page.h"

#include "app/operation_runner.h"
#include "device/link.h"
#include "pages/general.h"

namespace pages = limer::pages;
using B = ButtonId;
using limer::DeviceLink;

GeneralPage::GeneralPage(PageContext& context, QWidget* parent)
    : Page(context, pages::Page::General, "TabSheet3", parent)
{
    arrange({});
    onClick(B::DeviceNumberRead, [this] { readNumber(); });
    onClick(B::DeviceNumberWrite, [this] { writeNumber(); });
    onClick(B::DeviceInit, [this] { initialise(); });
    onClick(B::NumRecord, [this] { readMemoryCounter(); });
}

void GeneralPage::readNumber()
{
    context_.operations.run([](DeviceLink& link) { return pages::GeneralReadNumber(link); });
}

void GeneralPage::writeNumber()
{
    // The page's values are copied at the click, so edits made while the write runs do not change
    // what is sent.
    context_.operations.run([values = values()](DeviceLink& link) { return pages::GeneralWriteNumber(values, link); });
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
