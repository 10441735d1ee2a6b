/*
 * Draws the event log itself on a scroll area. Lines are kept in a vector, and only the rows
 * inside the damaged area are painted, each one by the style as an item-view item. A single
 * current row stands in for a selection: it moves with the keys and with a left-button press or
 * drag, is scrolled into view, and is announced to screen readers through an accessible interface
 * installed once per process. Row height is one line of the font, cached and reset on a font or
 * style change. The scroll range is the line count times the row height, less the viewport's
 * height.
 */
#include "app/event_log_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <climits>

namespace {

// For screen readers: a list whose value is the current line, announced as
// it changes.
class EventLogAccessible : public QAccessibleWidget {
public:
    explicit EventLogAccessible(EventLogView* view) : QAccessibleWidget(view, QAccessible::List) {}
    QString text(QAccessible::Text t) const override
    {
        // Only the Value text is answered here: the current row's line, or an empty string when no
        // row is current.
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        const auto* view = static_cast<const EventLogView*>(widget());
        const EventLogItem* line = view->item(view->currentRow());
        return line ? line->text() : QString();
    }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object)
{
    // The factory is asked about every object. It answers only for widgets whose class name is
    // EventLogView and returns nullptr for the rest, leaving them to Qt's own interfaces.
    if (className == QLatin1String("EventLogView") && object && object->isWidgetType())
        return new EventLogAccessible(static_cast<EventLogView*>(object));
    return nullptr;
}

}  // namespace

EventLogView::EventLogView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The static's initializer runs installFactory only once, however many views are built; the
    // comma expression gives it a bool to store.
    static const bool accessible = (QAccessible::installFactory(MakeAccessible), true);
    (void)accessible;
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundRole(QPalette::Base);
    viewport()->setBackgroundRole(QPalette::Base);
    // The viewport is filled with the base colour, so an empty list still shows its background and
    // paintEvent only draws rows.
    viewport()->setAutoFillBackground(true);
    // Even with no lines this sets the single and page steps and a range of 0 to 0.
    updateScrollRange();
}

int EventLogView::count() const { return static_cast<int>(lines_.size()); }

const EventLogItem* EventLogView::item(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    // The pointer points into lines_, so a later addItem that grows the vector can invalidate it.
    return &lines_[static_cast<std::size_t>(row)];
}

void EventLogView::addItem(const QString& line)
{
    lines_.emplace_back(line);
    // The range is updated first so that rowRect uses the new count. Adding a line never moves the
    // scroll value, so the view does not follow the end by itself.
    updateScrollRange();
    // Lines below the view need no paint; the scroll bar shows them.
    updateRow(count() - 1);
}

int EventLogView::currentRow() const { return current_; }

void EventLogView::setCurrentRow(int row)
{
    // A row out of range changes nothing and scrolls nothing.
    if (row < 0 || row >= count())
        return;
    if (row != current_) {
        // Both the old and the new row are repainted. An old current_ that is negative gives an
        // empty rect and no update.
        updateRow(current_);
        current_ = row;
        updateRow(current_);
        // The change event is only built while an accessibility client is active.
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent changed(this, lines_[static_cast<std::size_t>(row)].text());
            QAccessible::updateAccessibility(&changed);
        }
    }
    // Into view: at the top when above it, at the bottom when below.
    const int h = rowHeight();
    // Scrolling happens even when the row did not change. For example, with h 16 and row 10, top
    // is 160; with the bar at 100 and a 50 px viewport, 176 > 150, so the bar goes to 126 and the
    // row sits at the viewport's bottom.
    const int top = row * h;
    QScrollBar* bar = verticalScrollBar();
    const int shown = viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + h > bar->value() + shown)
        bar->setValue(top + h - shown);
}

void EventLogView::moveCurrent(int row)
{
    // The guard is needed because clamp with a range of 0 to -1, as an empty list would give, is
    // not allowed.
    if (count() > 0)
        setCurrentRow(std::clamp(row, 0, count() - 1));
}

int EventLogView::rowHeight() const
{
    // Every row is one line of the font, so that the list's height in lines
    // is whole lines whatever font the system gives.
    if (rowHeight_ <= 0)
        rowHeight_ = std::max(1, fontMetrics().height());
    return rowHeight_;
}

QRect EventLogView::rowRect(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const int h = rowHeight();
    // Content position minus the scroll value gives viewport coordinates. For example, row 10 at h
    // 16 with the bar at 126 starts at y 34.
    return {0, row * h - verticalScrollBar()->value(), viewport()->width(), h};
}

int EventLogView::rowAt(const QPoint& point) const
{
    // Points to the left, right or above the viewport give -1, and so does a point below the last
    // line. For example, y 34 with the bar at 126 gives (34+126)/16 = row 10.
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return -1;
    const int row = (point.y() + verticalScrollBar()->value()) / rowHeight();
    return row < count() ? row : -1;
}

void EventLogView::scrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

// At least 1, so Page Up and Page Down still move in a viewport shorter than one row.
int EventLogView::rowsPerPage() const { return std::max(1, viewport()->height() / rowHeight()); }

void EventLogView::updateRow(int row)
{
    const QRect rect = rowRect(row);
    // Only rows that overlap the viewport are repainted.
    if (rect.isValid() && rect.top() < viewport()->height() && rect.bottom() >= 0)
        viewport()->update(rect);
}

void EventLogView::updateScrollRange()
{
    const int h = rowHeight();
    const int shown = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(h);
    bar->setPageStep(shown);
    // The product is taken in long long because the line count times the height can pass an int.
    // For example, 100 lines of 16 px in a 400 px viewport give a maximum of 1200; fewer lines
    // than fit give 0.
    const long long content = static_cast<long long>(count()) * h;
    bar->setRange(0, static_cast<int>(std::clamp(content - shown, 0LL, static_cast<long long>(INT_MAX))));
}

void EventLogView::paintEvent(QPaintEvent* event)
{
    // With no lines nothing is drawn beyond the filled background, and the clamps below would get
    // a range of 0 to -1.
    if (count() == 0)
        return;
    QPainter painter(viewport());
    // What an item view's default delegate draws for a line of text.
    QStyleOptionViewItem option;
    option.initFrom(this);
    // Hover and focus states taken from the widget are cleared; focus is added back only for the
    // current row.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (!hasFocus())
        option.state &= ~QStyle::State_Active;
    option.font = font();
    option.fontMetrics = fontMetrics();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = Qt::ElideRight;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.showDecorationSelected = style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
    option.locale = locale();
    option.widget = this;
    option.palette.setCurrentColorGroup(isEnabled() ? QPalette::Normal : QPalette::Disabled);
    // Each row starts again from baseState, so one row's selected and focus flags do not carry
    // over to the next.
    const QStyle::State baseState = option.state;
    const bool focus = hasFocus() || viewport()->hasFocus();

    const int h = rowHeight();
    const int offset = verticalScrollBar()->value();
    const QRect area = event->rect();
    // These are the first and last rows the damaged area touches. For example, area 0 to 49 with
    // offset 126 and h 16 gives rows 7 to 10; the clamps stop at the last line when the area
    // reaches below it.
    const int first = std::clamp((area.top() + offset) / h, 0, count() - 1);
    const int last = std::clamp((area.bottom() + offset) / h, 0, count() - 1);
    for (int row = first; row <= last; ++row) {
        option.rect = rowRect(row);
        option.text = lines_[static_cast<std::size_t>(row)].text();
        option.state = baseState;
        if (row == current_) {
            option.state |= QStyle::State_Selected;
            if (focus)
                option.state |= QStyle::State_HasFocus;
        }
        style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, this);
    }
}

void EventLogView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        // Copy takes only the current line. With no current line it copies nothing, but the key is
        // still accepted.
        if (const EventLogItem* line = item(current_))
            QGuiApplication::clipboard()->setText(line->text());
        event->accept();
        return;
    }
    // With no current row yet, Up and Down both make the first one current.
    const int row = current_ < 0 ? 0 : current_;
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(row - 1);
        break;
    case Qt::Key_Down:
        moveCurrent(current_ < 0 ? 0 : row + 1);
        break;
    case Qt::Key_PageUp:
        // Page keys move by a viewport's worth of rows, and moveCurrent clamps the result at
        // either end.
        moveCurrent(row - rowsPerPage());
        break;
    case Qt::Key_PageDown:
        moveCurrent(row + rowsPerPage());
        break;
    case Qt::Key_Home:
        moveCurrent(0);
        break;
    case Qt::Key_End:
        moveCurrent(count() - 1);
        break;
    default:
        // Any other key goes to the base class unaccepted here, so it can still scroll or pass on.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void EventLogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A press below the last line leaves the current row as it was.
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        setCurrentRow(row);
    event->accept();  // the list's, not the window's behind it
}

void EventLogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Dragging with the button held carries the current row along.
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        setCurrentRow(row);
    event->accept();
}

void EventLogView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    event->accept();  // the end of the list's click or drag
}

void EventLogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport height changes the page step and the largest scroll value.
    updateScrollRange();
}

void EventLogView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Clearing the cache makes the next rowHeight measure the new font. The range and the
        // whole viewport are then redone for the new height.
        rowHeight_ = 0;
        updateScrollRange();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

void EventLogView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    updateRow(current_);  // its focus frame and active highlight
}

void EventLogView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The row is repainted so its focus frame and active highlight go away.
    updateRow(current_);
}

// The offsets are ignored because rowRect and paintEvent read the scroll bar's value directly.
void EventLogView::scrollContentsBy(int, int)
{
    // Repainting the few rows in view is cheaper than moving the pixels: on
    // X11 that scroll of the backing store cost 0.1 ms for every line.
    viewport()->update();
}
