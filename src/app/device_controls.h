// The controls of the pages that talk to the instrument or hold values for
// it, by field id: switched on and off together with the instrument's
// presence and the busy state, and where an operation's field values show.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <span>

#include "pages/fields.h"
#include "pages/op_result.h"

class DeviceControls {
public:
    // The page that builds a field's widget puts it here.
    void add(limer::pages::FieldId id, QWidget* widget);
    QWidget* operator[](limer::pages::FieldId id) const { return widgets_[static_cast<std::size_t>(id)]; }
    template <class W>
    W* get(limer::pages::FieldId id) const
    {
        return static_cast<W*>((*this)[id]);
    }
    // In the order in which they are switched.
    std::span<QWidget* const> all() const { return widgets_; }

    // Every control on, but the critical levels only for an instrument
    // with Wi-Fi (they stay off otherwise, as every enabling follows a
    // disabling).
    void enable(std::uint16_t series);
    void disable();

    // Text into a line edit (an address field lays it out), an entry index
    // into a combo box, a checked state into a check box.
    void show(const limer::pages::FieldUpdate& update) const;

private:
    std::array<QWidget*, limer::pages::kFieldCount> widgets_{};
};
