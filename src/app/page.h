// What the pages share: the window's services they work with, their
// controls' widgets built from the presentation table (each label the buddy
// of its field), their buttons wired to their own handlers, and the layout
// that shows them as the window has always shown them.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>

#include "app/app_settings.h"
#include "app/field_presentation.h"
#include "pages/setting_value.h"

namespace limer {
struct FactoryDefaults;
}

class DeviceControls;
class OperationRunner;
class QBoxLayout;
class QLabel;

struct PageContext {
    OperationRunner& operations;
    DeviceControls& controls;
    const limer::FactoryDefaults& defaults;
    const AppSettings& settings;
    std::function<std::uint16_t()> deviceSeries;  // of the instrument last found
};

class Page : public QWidget {
public:
    Page(PageContext& context, limer::pages::Page page, const char* objectName, QWidget* parent);

protected:
    // What a page shows besides its controls and their labels: a group box,
    // which holds the controls of a group, a rule, a heading.
    struct Decoration {
        QWidget* widget;
        Group box;  // the box it sits in
        QRect place;  // in its box, at the window's own font
        std::optional<Group> holds = std::nullopt;  // a group box: the controls it holds
    };

    // The widget of a control of this page, as the table made it.
    template <class W = QWidget>
    W* field(const Control& control) const
    {
        return static_cast<W*>(widget(control));
    }
    template <class W = QWidget>
    W* field(ButtonId button) const
    {
        return field<W>(ControlOf(button));
    }
    // What the operator has put into this page's settings, by setting.
    limer::pages::SettingValues values() const;
    // A click on the button runs handler; an exception goes to the error box.
    void onClick(ButtonId button, std::function<void()> handler);
    // Lays the page out: every control and its label at the place the
    // presentation table gives it, and the decoration at its own.
    void arrange(std::initializer_list<Decoration> decoration);

    PageContext& context_;
    const limer::pages::Page page_;

private:
    QWidget* widget(const Control& control) const;
    std::map<const Control*, QLabel*> labels_;
};

// A label with its caption, named, in parent.
QLabel* MakeLabel(QWidget* parent, const char* objectName, const char* caption);

// Lays out a box (a page or a group box) so that each control keeps the
// place and size it has at the window's own font: x and y its top-left
// corner in the box, counted from the box's top-left corner. With a larger
// font the controls grow and push the rows below and the controls to their
// right along.
//
// Controls whose heights overlap form a band. A band whose controls stand
// side by side is a row, centred on one line; one whose controls also stand
// above each other (the data logger page's two columns of group boxes) is
// split into columns where no control spans the gap, and each column is
// laid out the same way. The rows after the columns start below the
// longest.
class BoxLayout {
public:
    struct Place {
        QWidget* widget;
        int x, y, width, height;
    };

    explicit BoxLayout(QWidget* box);
    void lay(std::vector<Place> places);

private:
    BoxLayout(QWidget* box, QBoxLayout* layout, QPoint origin);
    void row(std::span<const Place> places);
    // A column, a layout of its own whose places are counted from this box
    // as well; x is its left edge. Each column's rows are added before the
    // next column begins (columnDone).
    BoxLayout column(int x);
    void columnDone(const BoxLayout& column);

    QWidget* box_;
    QBoxLayout* layout_;
    QPoint origin_;  // where the layout's area starts in the box
    int y_ = 0;  // the bottom of the last row, in the box
    int right_ = 0;  // the right edge of the rightmost control, in the box
    QBoxLayout* columns_ = nullptr;
    int columnsTop_ = 0;
    int columnsRight_ = 0;
};

// Pixels at the window's own font (11 px), in the widget's font.
int Scaled(const QWidget* widget, int pixels);
