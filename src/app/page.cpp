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

using limer::pages::Field;
using limer::pages::FieldId;

Page::Page(PageContext& context, limer::pages::Page rows, const char* objectName, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QString::fromLatin1(objectName));
    setAutoFillBackground(true);
    // In the order of the rows: the order of the Tab key.
    for (const Field& row : limer::pages::PageFields(rows)) {
        QLabel* label = row.label.objectName ? MakeLabel(this, row.label.objectName, row.label.caption) : nullptr;
        QWidget* widget = MakeFieldWidget(row, this);
        if (label) {
            label->setBuddy(widget);
            labels_[row.id] = label;
        }
        context_.controls.add(row.id, widget);
    }
}

QWidget* Page::fieldWidget(FieldId id) const { return context_.controls[id]; }

std::string Page::text(FieldId id) const { return field<QLineEdit>(id)->text().toStdString(); }

void Page::onClick(FieldId button, std::function<void()> handler)
{
    connect(field<QPushButton>(button), &QPushButton::clicked, this,
            [this, handler = std::move(handler)] { context_.operations.guard(handler); });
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
    const int font = std::max(kWindowFontPixels, QFontInfo(widget->font()).pixelSize());
    return pixels * font / kWindowFontPixels;
}

namespace {

// Controls that show a value keep their width (a rule too); a caption may
// need more.
bool KeepsItsWidth(const QWidget* w)
{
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
    origin_ = box->contentsRect().topLeft();
    y_ = origin_.y();
}

BoxLayout::BoxLayout(QWidget* box, QBoxLayout* layout, QPoint origin)
    : box_(box), layout_(layout), origin_(origin), y_(origin.y())
{
    layout_->setSpacing(0);
    layout_->addStretch(1);
}

void BoxLayout::row(std::initializer_list<Place> places)
{
    int top = places.begin()->y;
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
        line->addSpacing(p.x - x);
        line->addWidget(p.widget, 0, Qt::AlignVCenter);
        x = p.x + p.width;
        right_ = std::max(right_, x);
    }
    line->addStretch(1);
    // Before the stretch that keeps the rows at the top.
    const int at = layout_->count() - 1;
    layout_->insertSpacing(at, top - y_);
    layout_->insertLayout(at + 1, line);
    y_ = bottom;
}

BoxLayout BoxLayout::column(int x)
{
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

void BoxLayout::columnDone(const BoxLayout& column)
{
    columnsRight_ = std::max(columnsRight_, column.right_);
    right_ = std::max(right_, column.right_);
    y_ = std::max(y_, column.y_);
}
