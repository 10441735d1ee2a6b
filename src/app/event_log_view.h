// The event log list: one line per row, appended at the end, all of one
// height, one row current and highlighted. Its cost per line is what every
// operation pays on the window's thread, so it keeps no item model: a model
// and its selection model turned each appended and selected line into a
// round of signals, persistent-index updates and selection ranges (about a
// tenth of a millisecond). Here a row's place is its number times the row
// height; appending and selecting a line cost the same at any length, and
// painting touches only the rows in view.
//
// The operator moves the current row with the mouse (click, drag), the keys
// (Up, Down, Page Up, Page Down, Home, End), scrolls with the wheel or the
// scroll bar, and copies the current line with the copy key.
#pragma once

#include <QAbstractScrollArea>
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

class EventLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit EventLogView(QWidget* parent = nullptr);

    int count() const;
    // nullptr outside 0..count()-1, as QListWidget::item.
    const EventLogItem* item(int row) const;
    void addItem(const QString& line);
    int currentRow() const;  // -1 when none
    // Makes row current (and so the one highlighted) and scrolls it into view.
    void setCurrentRow(int row);
    // The height of every row: the font's line height.
    int rowHeight() const;
    // Where row is, in viewport coordinates; an empty rect outside the rows.
    QRect rowRect(int row) const;
    // The row at a point of the viewport; -1 where there is none.
    int rowAt(const QPoint& point) const;
    void scrollToBottom();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The current row moves to row (clamped) and into view.
    void moveCurrent(int row);
    void updateRow(int row);
    void updateScrollRange();
    int rowsPerPage() const;

    std::deque<EventLogItem> lines_;  // stable addresses for item()
    int current_ = -1;
    mutable int rowHeight_ = 0;  // 0: to be measured
};
