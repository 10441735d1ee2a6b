// The event log list: one line per item, appended at the end, all of one
// height. QListWidget lays out every item again after each insertion, and
// selecting the new line forces that layout at once, so a line cost grew with
// the log (milliseconds at 100,000 lines). Here a row's place is its number
// times the row height: appending, selecting and scrolling to a line cost the
// same at any length, and painting touches only the rows in view.
//
// The calls mirror QListWidget's where the window and its tests use them.
#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QString>
#include <deque>

// One line of the log.
class EventLogItem {
public:
    explicit EventLogItem(QString text) : text_(std::move(text)) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

class EventLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void append(const QString& line);
    const EventLogItem* item(int row) const;

private:
    std::deque<EventLogItem> lines_;  // stable addresses for item()
};

class EventLogView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit EventLogView(QWidget* parent = nullptr);

    int count() const;
    // nullptr outside 0..count()-1, as QListWidget::item.
    const EventLogItem* item(int row) const;
    void addItem(const QString& line);
    int currentRow() const;  // -1 when none
    // Makes row current and the only one selected; the view scrolls to it.
    void setCurrentRow(int row);
    // The height of every row: the font's line height.
    int rowHeight() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void verticalScrollbarValueChanged(int value) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect rowRect(int row) const;  // in viewport coordinates
    int rowsPerPage() const;

    EventLogModel* model_ = nullptr;
    mutable int rowHeight_ = 0;  // 0: to be measured
    bool settingCurrentRow_ = false;  // within setCurrentRow
};
