#include "app/event_log_view.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

// ---- Model ----------------------------------------------------------------

int EventLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant EventLogModel::data(const QModelIndex& index, int role) const
{
    const EventLogItem* line = index.isValid() ? item(index.row()) : nullptr;
    if (!line || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return line->text();
}

Qt::ItemFlags EventLogModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void EventLogModel::append(const QString& line)
{
    const int row = static_cast<int>(lines_.size());
    beginInsertRows({}, row, row);
    lines_.emplace_back(line);
    endInsertRows();
}

const EventLogItem* EventLogModel::item(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= lines_.size())
        return nullptr;
    return &lines_[static_cast<std::size_t>(row)];
}

// ---- View -----------------------------------------------------------------

EventLogView::EventLogView(QWidget* parent) : QAbstractItemView(parent), model_(new EventLogModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int EventLogView::count() const
{
    return model_->rowCount();
}

const EventLogItem* EventLogView::item(int row) const
{
    return model_->item(row);
}

void EventLogView::addItem(const QString& line)
{
    model_->append(line);
}

int EventLogView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void EventLogView::setCurrentRow(int row)
{
    const QModelIndex index = model_->index(row, 0);
    if (!index.isValid())
        return;
    const QScopedValueRollback setting(settingCurrentRow_, true);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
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
    const int h = rowHeight();
    return {0, row * h - verticalOffset(), viewport()->width(), h};
}

int EventLogView::rowsPerPage() const
{
    return std::max(1, viewport()->height() / rowHeight());
}

QRect EventLogView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model_)
        return {};
    return rowRect(index.row());
}

void EventLogView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int h = rowHeight();
    const int top = index.row() * h;
    const int bottom = top + h;
    const int shown = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    int value = bar->value();
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = bottom - shown;
        break;
    case PositionAtCenter:
        value = top - (shown - h) / 2;
        break;
    case EnsureVisible:
        if (top < value)
            value = top;
        else if (bottom > value + shown)
            value = bottom - shown;
        break;
    }
    bar->setValue(value);
}

QModelIndex EventLogView::indexAt(const QPoint& point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    return model_->index((point.y() + verticalOffset()) / rowHeight(), 0);
}

QModelIndex EventLogView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int last = count() - 1;
    if (last < 0)
        return {};
    const int row = currentRow();
    int next = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        next = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        next = row + 1;
        break;
    case MovePageUp:
        next = row - rowsPerPage();
        break;
    case MovePageDown:
        next = row + rowsPerPage();
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = last;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    if (row < 0)
        next = 0;
    return model_->index(std::clamp(next, 0, last), 0);
}

int EventLogView::horizontalOffset() const
{
    return 0;
}

int EventLogView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool EventLogView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void EventLogView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int last = count() - 1;
    if (last < 0)
        return;
    const QRect r = rect.normalized();
    const int h = rowHeight();
    const int first = std::clamp((r.top() + verticalOffset()) / h, 0, last);
    const int end = std::clamp((r.bottom() + verticalOffset()) / h, 0, last);
    selectionModel()->select(QItemSelection(model_->index(first, 0), model_->index(end, 0)), command);
}

QRegion EventLogView::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only what is in view needs repainting, however long the ranges are.
    const QRect view = viewport()->rect();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        const QRect top = rowRect(range.top());
        const QRect bottom = rowRect(range.bottom());
        region += QRect(top.topLeft(), bottom.bottomRight()).intersected(view);
    }
    return region;
}

void EventLogView::updateGeometries()
{
    const int h = rowHeight();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(h);
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, count() * h - viewport()->height()));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void EventLogView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Only the scroll range changes; the base's geometry update (a layout
    // request to the window, a fetch-more timer) is for resizes.
    verticalScrollBar()->setRange(0, std::max(0, count() * rowHeight() - viewport()->height()));
    // Lines below the view need no paint; the scroll bar shows them.
    if (rowRect(start).top() < viewport()->height())
        viewport()->update();
}

void EventLogView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base also offers the new current line to an item editor, building
    // a style option for it (a sixth of a logged line's cost); this list has
    // no editors. Where the operator moves the current line (keys, clicks,
    // dragging) the base does it all.
    if (!settingCurrentRow_ || !isVisible()) {
        QAbstractItemView::currentChanged(current, previous);
        return;
    }
    if (previous.isValid())
        viewport()->update(visualRect(previous));
    if (current.isValid())
        viewport()->update(visualRect(current));  // setCurrentRow scrolls to it
    setAttribute(Qt::WA_InputMethodEnabled, current.isValid() && (current.flags() & Qt::ItemIsEditable));
}

void EventLogView::scrollContentsBy(int, int)
{
    // Repainting the few rows in view is cheaper than moving the pixels: on
    // X11 that scroll of the backing store cost 0.1 ms for every line.
    viewport()->update();
}

void EventLogView::verticalScrollbarValueChanged(int)
{
    // The base asks the X server where the mouse is (a round trip, 0.1 ms)
    // to update hover, which this list does not show; nothing to fetch more.
}

void EventLogView::paintEvent(QPaintEvent* event)
{
    const int last = count() - 1;
    if (last < 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State baseState = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const int h = rowHeight();
    const QRect area = event->rect();
    const int first = std::clamp((area.top() + verticalOffset()) / h, 0, last);
    const int end = std::clamp((area.bottom() + verticalOffset()) / h, 0, last);
    for (int row = first; row <= end; ++row) {
        const QModelIndex index = model_->index(row, 0);
        option.rect = rowRect(row);
        option.state = baseState;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        option.palette.setCurrentColorGroup(isEnabled() ? QPalette::Normal : QPalette::Disabled);
        itemDelegate()->paint(&painter, option, index);
    }
}

void EventLogView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void EventLogView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        rowHeight_ = 0;
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}
