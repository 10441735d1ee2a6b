// The event log: every outcome as a line in the window's list and, when the
// operator asked for it, in a file. A stamped line begins with the time of
// day and becomes the current line, selected and scrolled into view; a
// direct line is added as it is and leaves the selection alone.
//
// The list is a stock item view over a string list model. It is a one-column
// QTableView, not a QListView: a QListView lays out every row again for each
// row inserted, so at 100,000 lines adding and selecting one line took 7.9 ms
// of CPU against 0.35 ms in an empty log; the table view took 0.79 against
// 0.75 ms (measured offscreen, Qt 6.4).
#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <memory>

class QHelpEvent;
class QStringListModel;
class QTableView;

class EventLog : public QObject {
public:
    // filePath empty: the list only.
    EventLog(QTableView* view, const QString& filePath);

    // Time of day + " -> " + message; appended and selected.
    void log(const QString& message);
    // Appended as it is, not selected.
    void addDirect(const QString& line);

    int count() const;
    QString line(int row) const;

    // The selected lines, in order, one a line; every line; the lines written
    // to a file as UTF-8 (false when it cannot be written).
    QString selectedText() const;
    QString allText() const;
    bool saveTo(const QString& path) const;

    // The list is as high as `lines` whole lines of its font, and at least
    // `atLeast` pixels, now and after a change of its font.
    void setShownLines(int lines, int atLeast);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void append(const QString& line);
    void addActions();
    // A line cut at the list's edge shows whole as its tooltip.
    bool showToolTip(QHelpEvent* event);
    // Every row one line of the view's font high, whatever font it has.
    void fitRows();

    int shownLines_ = 0;
    int atLeast_ = 0;
    QTableView* view_;
    QWidget* viewport_;
    QStringListModel* model_;
    std::unique_ptr<QFile> file_;
};

// A view for the event log: one column of lines, all of one height, whole
// rows selected, no headers, no grid, no editing.
QTableView* MakeEventLogView(QWidget* parent);

// The time of day in the user's long time format, without its time zone.
QString TimeOfDayText();
// The system's long time format without its time-zone part.
QString TimeFormatWithoutZone(const QString& format);
