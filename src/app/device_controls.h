// The controls of the pages that talk to the instrument or hold values for
// it, in the device-control order (field_presentation.h): switched on and
// off together with the instrument's presence and the busy state; where an
// operation's setting values show, and where a page's values are taken from.
#pragma once

#include <QWidget>
#include <cstdint>
#include <span>
#include <vector>

#include "app/field_presentation.h"
#include "pages/op_result.h"

class DeviceControls {
public:
    // The page that builds a control's widget puts it here.
    void add(const Control& control, QWidget* widget);
    QWidget* operator[](const Control& control) const { return widgets_[DeviceControlIndex(control)]; }
    template <class W>
    W* get(const Control& control) const
    {
        return static_cast<W*>((*this)[control]);
    }
    // In the order in which they are switched.
    std::span<QWidget* const> all() const { return widgets_; }

    // Every control on, but those of a setting that needs what the series
    // lacks (the critical levels): they stay off, as every enabling follows
    // a disabling.
    void enable(std::uint16_t series);
    void disable();

    // A setting's value in its control, a number written with separator.
    void show(const limer::pages::SettingUpdate& update, char32_t separator) const;
    // What the operator has put into the settings of a page, by setting.
    limer::pages::SettingValues values(limer::pages::Page page, char32_t separator) const;

private:
    std::vector<QWidget*> widgets_ = std::vector<QWidget*>(AllControls().size());
};
