// The general service page: the instrument number, initialisation with the
// factory defaults, and the memory counter.
#pragma once

#include "app/page.h"

class GeneralPage : public Page {
public:
    GeneralPage(PageContext& context, QWidget* parent);

private:
    void readNumber();
    void writeNumber();
    void initialise();
    void readMemoryCounter();
};
