// What the pages share: the window's services they work with, their field
// widgets built from the page's rows (each label the buddy of its field),
// their buttons wired to their own handlers, and the helper that lays them
// out as the window has always shown them.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>

#include "app/app_settings.h"
#include "pages/fields.h"

namespace limer {
struct FactoryDefaults;
}

class DeviceControls;
class OperationRunner;
class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

struct PageContext {
    OperationRunner& operations;
    DeviceControls& controls;
    const limer::FactoryDefaults& defaults;
    const AppSettings& settings;
    std::function<std::uint16_t()> deviceSeries;  // of the instrument last found
};

class Page : public QWidget {
public:
    Page(PageContext& context, limer::pages::Page rows, const char* objectName, QWidget* parent);

protected:
    // The widget of a field of this page, as its row made it.
    template <class W = QWidget>
    W* field(limer::pages::FieldId id) const
    {
        return static_cast<W*>(fieldWidget(id));
    }
    QLabel* labelOf(limer::pages::FieldId id) const { return labels_.at(id); }
    std::string text(limer::pages::FieldId id) const;
    // A click on the button runs handler; an exception goes to the error box.
    void onClick(limer::pages::FieldId button, std::function<void()> handler);

    PageContext& context_;

private:
    QWidget* fieldWidget(limer::pages::FieldId id) const;
    std::map<limer::pages::FieldId, QLabel*> labels_;
};

// A label with its caption, named, in parent.
QLabel* MakeLabel(QWidget* parent, const char* objectName, const char* caption);

// Lays out a box (a page or a group box) so that each control keeps the
// place and size it has at the window's own font: x and y its top-left
// corner in the box, counted from the box's top-left corner. Controls given
// together form a row, centred on one line. With a larger font the controls
// grow and push the rows below and the controls to their right along.
class BoxLayout {
public:
    struct Place {
        QWidget* widget;
        int x, y, width, height;
    };

    explicit BoxLayout(QWidget* box);
    // A row of controls at their places; rows are added top to bottom.
    void row(std::initializer_list<Place> places);
    // Columns side by side, each a layout of its own whose places are
    // counted from this box as well; x is the column's left edge. Each
    // column's rows are added before the next column begins (columnDone);
    // the rows after the columns start below the longest.
    BoxLayout column(int x);
    void columnDone(const BoxLayout& column);

private:
    BoxLayout(QWidget* box, QBoxLayout* layout, QPoint origin);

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
