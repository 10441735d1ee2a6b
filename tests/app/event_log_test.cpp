// The event log list: whatever its length, the newest logged line is the one
// current and selected, and wholly in view; the operator's clicks, keys and
// scrolling hold until the next line, and a click or drag stays with the
// list; the copy key copies the current line, and screen readers find the
// lines.
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "app/event_log.h"
#include "app_fixture.h"

namespace {

class EventLogList : public AppFixture {
protected:
    void SetUp() override
    {
        startWindow();
        window_->show();
        list_ = eventLog();
    }
    void logMore(int n)
    {
        for (int i = 0; i < n; ++i)
            operations().log(QStringLiteral("Чтение выполнено %1").arg(logCount()));
    }
    QRect rowRect(int row) const { return list_->visualRect(list_->model()->index(row, 0)); }
    // The newest line: current, selected and wholly shown.
    void expectNewestLineShown() const
    {
        QCoreApplication::processEvents();
        const int last = logCount() - 1;
        EXPECT_EQ(currentLogRow(), last);
        EXPECT_TRUE(list_->selectionModel()->isRowSelected(last));
        const QRect shown = rowRect(last);
        EXPECT_TRUE(list_->viewport()->rect().contains(shown))
            << "row " << last << " at y " << shown.y() << ".." << shown.bottom() << ", view height "
            << list_->viewport()->height();
        EXPECT_EQ(list_->indexAt(shown.center()).row(), last);
    }
    void click(int row) { QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, rowRect(row).center()); }

    QTableView* list_ = nullptr;
};

TEST_F(EventLogList, TheNewestLineIsSelectedAndWhollyInViewAtAnyLength)
{
    // Fewer lines than the view holds, about as many, and many more.
    for (const int total : {1, 2, 3, 4, 5, 40, 3000}) {
        SCOPED_TRACE(total);
        logMore(total - logCount());
        ASSERT_EQ(logCount(), total);
        expectNewestLineShown();
        EXPECT_EQ(list_->selectionModel()->selectedRows().size(), 1);
        if (total == 1) {
            EXPECT_EQ(rowRect(0).top(), 0) << "a short log starts at the top";
        }
    }
}

TEST_F(EventLogList, TheOperatorsClickKeysAndScrollingHoldUntilTheNextLine)
{
    logMore(30);
    list_->verticalScrollBar()->setValue(0);  // scrolled to the top by the operator
    EXPECT_EQ(rowRect(0).top(), 0);

    click(1);
    EXPECT_EQ(currentLogRow(), 1);
    // Dragging with the button held carries the current line along.
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    QMouseEvent drag(QEvent::MouseMove, QPointF(rowRect(3).center()),
                     list_->viewport()->mapToGlobal(QPointF(rowRect(3).center())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(list_->viewport(), &drag);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, rowRect(3).center());
    EXPECT_EQ(currentLogRow(), 3);
    click(1);
    EXPECT_EQ(currentLogRow(), 1);

    QTest::keyClick(list_, Qt::Key_Down);
    EXPECT_EQ(currentLogRow(), 2);
    QTest::keyClick(list_, Qt::Key_Up);
    QTest::keyClick(list_, Qt::Key_Up);
    QTest::keyClick(list_, Qt::Key_Up);  // stays on the first line
    EXPECT_EQ(currentLogRow(), 0);
    QTest::keyClick(list_, Qt::Key_End);
    EXPECT_EQ(currentLogRow(), 29);
    QTest::keyClick(list_, Qt::Key_Home);
    EXPECT_EQ(currentLogRow(), 0);
    EXPECT_EQ(rowRect(0).top(), 0) << "the key scrolled the current line into view";
    QTest::keyClick(list_, Qt::Key_PageDown);
    EXPECT_GT(currentLogRow(), 0);
    EXPECT_TRUE(list_->viewport()->rect().contains(rowRect(currentLogRow())));

    logMore(1);
    expectNewestLineShown();
}

TEST_F(EventLogList, TheCopyKeyCopiesTheCurrentLine)
{
    logMore(5);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click(2);
    ASSERT_EQ(currentLogRow(), 2);
    QTest::keyClick(list_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), logLine(2));
}

// Lines added as they are select nothing; the first key then takes the
// first line.
TEST_F(EventLogList, WithNoCurrentLineAKeyTakesTheFirst)
{
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
        startWindow();
        window_->show();
        list_ = eventLog();
        for (int i = 0; i < 3; ++i)
            operations().logDirect(QStringLiteral("line %1").arg(i));
        ASSERT_EQ(currentLogRow(), -1);
        QTest::keyClick(list_, key);
        EXPECT_EQ(currentLogRow(), 0) << QKeySequence(key).toString().toStdString();
    }
}

// A press, a drag and a release on the list are the list's: none of them
// reaches the window behind it.
TEST_F(EventLogList, AClickOrDragOnTheListStaysWithIt)
{
    logMore(10);
    struct MouseCounter : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            const QEvent::Type t = event->type();
            seen += t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease;
            return false;
        }
    } window;
    window_->installEventFilter(&window);
    const QPoint from = rowRect(logCount() - 2).center();
    const QPoint to = rowRect(logCount() - 1).center();
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, from);
    QMouseEvent drag(QEvent::MouseMove, QPointF(to), list_->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list_->viewport(), &drag);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(currentLogRow(), logCount() - 1);
    EXPECT_EQ(window.seen, 0);
}

// Screen readers find every line as a cell of the list, the current one
// among the selected.
TEST_F(EventLogList, ScreenReadersFindTheLines)
{
    logMore(4);
    click(1);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(list_);
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->columnCount(), 1);
    for (int row = 0; row < 4; ++row) {
        QAccessibleInterface* cell = table->cellAt(row, 0);
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(cell->text(QAccessible::Name), logLine(row)) << row;
        EXPECT_EQ(bool(cell->state().selected), row == 1) << row;
    }
}

TEST_F(EventLogList, OnlyTheSelectedLineIsHighlighted)
{
    QPalette palette = list_->palette();
    const QColor mark(255, 0, 255);
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight, mark);
    list_->setPalette(palette);
    logMore(20);
    QCoreApplication::processEvents();
    const QImage image = list_->viewport()->grab().toImage();
    const QColor base = list_->palette().color(QPalette::Base);
    // The style may lay the highlight over the base a little translucent.
    auto marked = [&](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() > 200; };

    auto count = [&](int r, auto predicate) {
        const QRect rect = rowRect(r).intersected(list_->viewport()->rect());
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += predicate(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    const int last = logCount() - 1;
    const QRect lastRect = rowRect(last);
    EXPECT_GT(count(last, marked), lastRect.width() * lastRect.height() / 2) << "the selected line is highlighted";
    EXPECT_EQ(count(last - 1, marked), 0) << "the line above is not";
    EXPECT_GT(count(last - 1, [&](QColor c) { return c != base; }), 0) << "its text is painted";
}

// The event log on its own: a stamped line is selected and kept in the file
// with its time; a direct line is kept as it is and leaves the selection.
TEST(EventLogLines, StampedAndDirectLinesReachTheListAndTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("events.log"));
    const std::unique_ptr<QTableView> view(MakeEventLogView(nullptr));
    auto* log = new EventLog(view.get(), path);  // the view's
    log->log(QStringLiteral("Прибор найден"));
    log->addDirect(QStringLiteral("192.168.1.1"));

    ASSERT_EQ(log->count(), 2);
    EXPECT_EQ(view->currentIndex().row(), 0);
    const QString stamped = log->line(0);
    EXPECT_TRUE(stamped.endsWith(QStringLiteral(" -> Прибор найден"))) << stamped.toStdString();
    EXPECT_EQ(log->line(1), QStringLiteral("192.168.1.1"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), stamped + QStringLiteral("\n192.168.1.1\n"));
}

TEST(EventLogLines, WithoutAFileTheListStillKeepsEveryLine)
{
    const std::unique_ptr<QTableView> view(MakeEventLogView(nullptr));
    auto* log = new EventLog(view.get(), QString());  // the view's
    for (int i = 0; i < 3; ++i)
        log->log(QString::number(i));
    EXPECT_EQ(log->count(), 3);
    EXPECT_EQ(view->currentIndex().row(), 2);
}

}  // namespace

namespace {

QAction* Action(QWidget* list, const char* text)
{
    for (QAction* a : list->actions())
        if (a->text() == QString::fromUtf8(text))
            return a;
    return nullptr;
}

// Shift and Ctrl select lines as in any list; Ctrl+C and the context menu's
// actions copy what is selected, everything, select all and save to a file.
TEST_F(EventLogList, SelectedLinesAreCopiedAndTheLogSaved)
{
    logMore(6);
    EXPECT_EQ(list_->contextMenuPolicy(), Qt::ActionsContextMenu);
    click(1);
    QTest::keyClick(list_, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list_, Qt::Key_Down, Qt::ShiftModifier);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::ControlModifier, rowRect(5).center());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(list_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringList({logLine(1), logLine(2), logLine(3), logLine(5)}).join(u'\n'));

    struct Case {
        const char* action;
        QString clipboard;
    };
    const Case cases[] = {
        {"Копировать всё", logLines().join(u'\n')},
        {"Копировать", logLines().join(u'\n')},  // after "Выделить всё" below
    };
    ASSERT_NE(Action(list_, "Копировать всё"), nullptr);
    Action(list_, "Копировать всё")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), cases[0].clipboard);
    ASSERT_NE(Action(list_, "Выделить всё"), nullptr);
    click(0);
    Action(list_, "Выделить всё")->trigger();
    ASSERT_NE(Action(list_, "Копировать"), nullptr);
    Action(list_, "Копировать")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), cases[1].clipboard);
    EXPECT_NE(Action(list_, "Сохранить как…"), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    ASSERT_TRUE(window_->operations().eventLog().saveTo(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), logLines().join(u'\n') + u'\n');
    EXPECT_FALSE(window_->operations().eventLog().saveTo(dir.filePath(QStringLiteral("no/such/dir/log.txt"))));
}

// A line cut at the list's edge shows whole as its tooltip; one that fits
// has none.
TEST_F(EventLogList, ACutLineShowsWholeAsItsTooltip)
{
    operations().log(QStringLiteral("коротко"));
    operations().log(QStringLiteral("длинная строка ").repeated(20));
    QCoreApplication::processEvents();
    for (const int row : {0, 1}) {  // the short one first: a tooltip hides only after a while
        SCOPED_TRACE(row);
        const QPoint at = rowRect(row).center();
        QHelpEvent help(QEvent::ToolTip, at, list_->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list_->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), row == 1 ? logLine(1) : QString());
    }
}

}  // namespace
