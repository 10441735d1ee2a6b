/*
 * Builds a page's widgets from its control table and lays them out from designed pixel positions
 * with nested box layouts rather than absolute geometry. The Page constructor makes each control's
 * field and optional buddy label and registers the field with the shared device controls; arrange
 * then gathers, for each box, the places of its controls, labels and decorations and hands them to
 * BoxLayout::lay. lay cuts the places into bands by vertical overlap and each band into a row, a
 * stack or columns, turning the gaps between designed positions into fixed spacings, and every
 * placed widget gets its designed size scaled to its font.
 */
#include "app/page.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/device_controls.h"
#include "app/field_widgets.h"
#include "app/operation_runner.h"

namespace pages = limer::pages;

namespace {

// Heights at the window's own font: a control's comes from its widget; a
// label lines up with the line edit of its row, a button stands centred on
// it.
constexpr int kEditHeight = 21;
constexpr int kLabelHeight = 17;

// A widget kind the switch does not name gets the line edit's height.
int HeightOf(Widget widget)
{
    switch (widget) {
    case Widget::LineEdit:
    case Widget::AddressEdit:
        return kEditHeight;
    case Widget::ComboBox:
    case Widget::TimePicker:
    case Widget::DatePicker:
        return 22;
    case Widget::CheckBox:
        return 20;
    case Widget::Button:
        return 25;
    }
    return kEditHeight;
}

// A button is taller than the line edit of its row and is raised by half the difference: at a
// designed y of 40 its top is 40 - (25 - 21) / 2 = 38, so both centres meet.
int TopOf(const Control& control)
{
    return control.widget == Widget::Button ? control.place.y - (HeightOf(Widget::Button) - kEditHeight) / 2
                                            : control.place.y;
}

}  // namespace

// labels_ is keyed by the address of each Control in the table PageControls returns, and arrange
// looks labels up from a second call, so the lookup finds them only when both calls yield the same
// entries.
Page::Page(PageContext& context, pages::Page page, const char* objectName, QWidget* parent)
    : QWidget(parent), context_(context), page_(page)
{
    setObjectName(QString::fromLatin1(objectName));
    // In the order of the table: the order of the Tab key.
    for (const Control& control : PageControls(page)) {
        QLabel* label =
            control.label.objectName ? MakeLabel(this, control.label.objectName, control.label.caption) : nullptr;
        QWidget* widget = MakeFieldWidget(control, this);
        if (label) {
            label->setBuddy(widget);
            labels_[&control] = label;
        }
        // The field is registered with the window's shared controls, so widget(), values() and the
        // operation runner's field updates all reach it through context_.controls.
        context_.controls.add(control, widget);
    }
}

QWidget* Page::widget(const Control& control) const { return context_.controls[control]; }

// Values are read with the decimal separator in force at the moment of the call.
pages::SettingValues Page::values() const { return context_.controls.values(page_, DecimalSeparator()); }

void Page::onClick(ButtonId button, std::function<void()> handler)
{
    // The handler runs inside guard, so an exception it throws ends in the error box instead of
    // leaving the slot.
    connect(field<QPushButton>(button), &QPushButton::clicked, this,
            [this, handler = std::move(handler)] { context_.operations.guard(handler); });
}

void Page::arrange(std::initializer_list<Decoration> decoration)
{
    // The page first, then its group boxes, in the order of their groups.
    std::map<Group, QWidget*> boxes{{Group::Page, this}};
    for (const Decoration& d : decoration) {
        if (d.holds)
            boxes[*d.holds] = d.widget;
    }
    for (const auto& [group, box] : boxes) {
        std::vector<BoxLayout::Place> places;
        for (const Control& control : PageControls(page_)) {
            if (control.place.group != group)
                continue;
            const Place& at = control.place;
            // A label is moved down by (21 - 17) / 2 = 2 pixels so that it centres on a line edit
            // of the same designed row.
            if (const auto label = labels_.find(&control); label != labels_.end())
                places.push_back({label->second, control.label.x, at.y + (kEditHeight - kLabelHeight) / 2,
                                  control.label.width, kLabelHeight});
            places.push_back({field(control), at.x, TopOf(control), at.width, HeightOf(control.widget)});
        }
        // A decoration is placed in the box its box member names; one that holds a group has
        // already become that group's box above.
        for (const Decoration& d : decoration) {
            if (d.box == group)
                places.push_back({d.widget, d.place.x(), d.place.y(), d.place.width(), d.place.height()});
        }
        BoxLayout(box).lay(std::move(places));
    }
}

QLabel* MakeLabel(QWidget* parent, const char* objectName, const char* caption)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

int Scaled(const QWidget* widget, int pixels)
{
    constexpr int kWindowFontPixels = 11;
    // Fonts smaller than the window's 11 pixels never shrink a control; at a 14-pixel font a
    // designed 21 becomes 21 * 14 / 11 = 26, rounded down by integer division.
    const int font = std::max(kWindowFontPixels, QFontInfo(widget->font()).pixelSize());
    return pixels * font / kWindowFontPixels;
}

namespace {

// Controls that show a value keep their width (a rule too); a caption may
// need more.
bool KeepsItsWidth(const QWidget* w)
{
    // A QLabel is a QFrame, so it is ruled out before the QFrame test below would make it keep its
    // width.
    if (qobject_cast<const QLabel*>(w))
        return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QFrame*>(w);
}

void ApplySize(QWidget* w, int width, int height)
{
    if (qobject_cast<QGroupBox*>(w)) {
        // Its own layout may need more room.
        w->setMinimumSize(Scaled(w, width), Scaled(w, height));
    } else {
        w->setMinimumWidth(Scaled(w, width));
        // Other widgets, such as buttons and check boxes, may grow wider than designed but never
        // narrower.
        if (KeepsItsWidth(w))
            w->setMaximumWidth(Scaled(w, width));
        w->setFixedHeight(Scaled(w, height));
    }
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Gives a control its size at the window's own font, scaled to its font,
// and again whenever its font changes.
class DesignedSize : public QObject {
public:
    // Parented to w, so it lives as long as the widget it sizes.
    DesignedSize(QWidget* w, int width, int height) : QObject(w), width_(width), height_(height)
    {
        ApplySize(w, width, height);
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            ApplySize(static_cast<QWidget*>(watched), width_, height_);
        return QObject::eventFilter(watched, event);
    }

private:
    int width_, height_;
};

void Size(QWidget* w, int width, int height) { new DesignedSize(w, width, height); }

}  // namespace

BoxLayout::BoxLayout(QWidget* box) : box_(box), layout_(new QVBoxLayout(box))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addStretch(1);
    // Designed positions count from the contents rectangle's corner; y_ is the bottom of what has
    // been laid so far, from which the next row's top spacing is measured.
    origin_ = box->contentsRect().topLeft();
    y_ = origin_.y();
}

BoxLayout::BoxLayout(QWidget* box, QBoxLayout* layout, QPoint origin)
    : box_(box), layout_(layout), origin_(origin), y_(origin.y())
{
    layout_->setSpacing(0);
    layout_->addStretch(1);
}

void BoxLayout::lay(std::vector<Place> places)
{
    const auto byTop = [](const Place& a, const Place& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); };
    const auto byLeft = [](const Place& a, const Place& b) { return a.x < b.x; };
    std::sort(places.begin(), places.end(), byTop);
    for (auto first = places.begin(); first != places.end();) {
        int bottom = first->y + first->height;
        auto last = std::next(first);
        // A band grows while the next place starts above its lowest bottom so far: places at y 10
        // height 21 and y 25 height 20 share one band reaching down to 45.
        for (; last != places.end() && last->y < bottom; ++last)
            bottom = std::max(bottom, last->y + last->height);
        std::vector<Place> band(first, last);
        first = last;
        std::stable_sort(band.begin(), band.end(), byLeft);
        // Columns, split where no control spans the gap.
        std::vector<std::vector<Place>> columns;
        int right = 0;
        // sideBySide stays true only while every place starts at or right of the right edge of all
        // places before it, so the whole band fits one row.
        bool sideBySide = true;
        for (const Place& p : band) {
            if (columns.empty() || p.x >= right)
                columns.emplace_back();
            else
                sideBySide = false;
            columns.back().push_back(p);
            right = std::max(right, p.x + p.width);
        }
        if (sideBySide) {
            row(band);
        } else if (columns.size() == 1) {
            // Controls on each other: one below the other.
            std::stable_sort(band.begin(), band.end(), byTop);
            for (const Place& p : band)
                row(std::span(&p, 1));
        } else {
            for (std::vector<Place>& inColumn : columns) {
                // Each column is laid out fully and closed with columnDone before the next is
                // opened, since column() measures its left spacing from columnsRight_.
                BoxLayout in = column(inColumn.front().x);
                in.lay(std::move(inColumn));
                columnDone(in);
            }
        }
    }
}

void BoxLayout::row(std::span<const Place> places)
{
    int top = places.front().y;
    int bottom = top;
    for (const Place& p : places) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y + p.height);
    }
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    int x = origin_.x();
    for (const Place& p : places) {
        Size(p.widget, p.width, p.height);
        // Gaps come from designed positions: a place at x 120 after one ending at 108 gets 12
        // pixels of spacing.
        line->addSpacing(p.x - x);
        line->addWidget(p.widget, 0, Qt::AlignVCenter);
        x = p.x + p.width;
        right_ = std::max(right_, x);
    }
    line->addStretch(1);
    // Before the stretch that keeps the rows at the top.
    const int at = layout_->count() - 1;
    // The top spacing is measured from the previous bottom, so rows keep their designed vertical
    // gaps.
    layout_->insertSpacing(at, top - y_);
    layout_->insertLayout(at + 1, line);
    y_ = bottom;
}

BoxLayout BoxLayout::column(int x)
{
    // The horizontal layout for columns is made once per BoxLayout, at the first column, and its
    // columns start at the current bottom.
    if (!columns_) {
        columns_ = new QHBoxLayout;
        columns_->setSpacing(0);
        columns_->addStretch(1);
        layout_->insertLayout(layout_->count() - 1, columns_);
        columnsTop_ = y_;
        columnsRight_ = origin_.x();
    }
    auto* column = new QVBoxLayout;
    const int at = columns_->count() - 1;
    columns_->insertSpacing(at, x - columnsRight_);
    columns_->insertLayout(at + 1, column);
    return BoxLayout(box_, column, QPoint(x, columnsTop_));
}

// The columns block ends at its rightmost edge and its deepest column, so a later row starts below
// the tallest column.
void BoxLayout::columnDone(const BoxLayout& column)
{
    columnsRight_ = std::max(columnsRight_, column.right_);
    right_ = std::max(right_, column.right_);
    y_ = std::max(y_, column.y_);
}
