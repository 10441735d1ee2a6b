// The event log list: whatever its length, the newest logged line is the one
// current and highlighted, and wholly in view; the operator's clicks, keys and
// scrolling hold until the next line, and a click or drag stays with the
// list; the rows in view are painted; the copy key copies the current line,
// and screen readers read it.
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <QTemporaryDir>

#include "app/event_log.h"
#include "app/event_log_view.h"
#include "app_fixture.h"

namespace {

class EventLog : public AppFixture {
protected:
    void SetUp() override
    {
        startWindow();
        form_->show();
        list_ = form_->eventLogList;
    }
    void logMore(int n)
    {
        for (int i = 0; i < n; ++i)
            form_->LogMessage(QStringLiteral("Чтение выполнено %1").arg(list_->count()));
    }
    // The newest line: current and wholly shown.
    void expectNewestLineShown() const
    {
        const int last = list_->count() - 1;
        EXPECT_EQ(list_->currentRow(), last);
        const QRect shown = list_->rowRect(last);
        EXPECT_TRUE(list_->viewport()->rect().contains(shown))
            << "row " << last << " at y " << shown.y() << ".." << shown.bottom() << ", view height "
            << list_->viewport()->height();
        EXPECT_EQ(list_->rowAt(shown.center()), last);
    }

    EventLogView* list_ = nullptr;
};

TEST_F(EventLog, TheNewestLineIsSelectedAndWhollyInViewAtAnyLength)
{
    // Fewer lines than the view holds, about as many, and many more.
    for (const int total : {1, 2, 3, 4, 5, 40, 3000}) {
        SCOPED_TRACE(total);
        logMore(total - list_->count());
        ASSERT_EQ(list_->count(), total);
        expectNewestLineShown();
        EXPECT_EQ(list_->item(total - 1)->text(), logLines().back());
        if (total == 1) {
            EXPECT_EQ(list_->rowRect(0).top(), 0) << "a short log starts at the top";
        }
    }
    EXPECT_EQ(list_->item(list_->count()), nullptr);
}

TEST_F(EventLog, RowsSitOneUnderAnotherAndAPointFindsItsRow)
{
    logMore(50);
    list_->verticalScrollBar()->setValue(7 * list_->rowHeight() + 3);
    const int h = list_->rowHeight();
    ASSERT_GT(h, 0);
    for (int r = 0; r + 1 < list_->count(); ++r)
        ASSERT_EQ(list_->rowRect(r + 1).top(), list_->rowRect(r).top() + h) << r;
    // Row 7 is cut at the top of the view; the rows under it are whole.
    EXPECT_EQ(list_->rowAt(QPoint(1, 0)), 7);
    for (const int r : {8, 9}) {
        const QRect rect = list_->rowRect(r);
        EXPECT_EQ(list_->rowAt(rect.topLeft() + QPoint(1, 0)), r) << r;
        EXPECT_EQ(list_->rowAt(rect.bottomLeft() + QPoint(1, 0)), r) << r;
    }
    EXPECT_EQ(list_->rowAt(QPoint(1, list_->count() * h)), -1) << "below the last row";
    EXPECT_FALSE(list_->rowRect(list_->count()).isValid());
}

TEST_F(EventLog, TheOperatorsClickKeysAndScrollingHoldUntilTheNextLine)
{
    logMore(30);
    list_->verticalScrollBar()->setValue(0);  // scrolled to the top by the operator
    EXPECT_EQ(list_->rowRect(0).top(), 0);

    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->rowRect(1).center());
    EXPECT_EQ(list_->currentRow(), 1);
    // Dragging with the button held carries the current line along.
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, list_->rowRect(2).center());
    QMouseEvent drag(QEvent::MouseMove, QPointF(list_->rowRect(3).center()),
                     list_->viewport()->mapToGlobal(QPointF(list_->rowRect(3).center())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(list_->viewport(), &drag);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, list_->rowRect(3).center());
    EXPECT_EQ(list_->currentRow(), 3);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->rowRect(1).center());
    EXPECT_EQ(list_->currentRow(), 1);

    QTest::keyClick(list_, Qt::Key_Down);
    EXPECT_EQ(list_->currentRow(), 2);
    QTest::keyClick(list_, Qt::Key_Up);
    QTest::keyClick(list_, Qt::Key_Up);
    QTest::keyClick(list_, Qt::Key_Up);  // stays on the first line
    EXPECT_EQ(list_->currentRow(), 0);
    QTest::keyClick(list_, Qt::Key_End);
    EXPECT_EQ(list_->currentRow(), 29);
    QTest::keyClick(list_, Qt::Key_Home);
    EXPECT_EQ(list_->currentRow(), 0);
    EXPECT_EQ(list_->rowRect(0).top(), 0) << "the key scrolled the current line into view";
    QTest::keyClick(list_, Qt::Key_PageDown);
    const int page = list_->viewport()->height() / list_->rowHeight();
    EXPECT_EQ(list_->currentRow(), page);
    EXPECT_TRUE(list_->viewport()->rect().contains(list_->rowRect(page)));

    logMore(1);
    expectNewestLineShown();
}

TEST_F(EventLog, TheCopyKeyCopiesTheCurrentLine)
{
    logMore(5);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->rowRect(2).center());
    ASSERT_EQ(list_->currentRow(), 2);
    QTest::keyClick(list_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), list_->item(2)->text());
}

// Lines added as they are select nothing; the first key then takes the
// first line, whichever way it points.
TEST_F(EventLog, WithNoCurrentLineUpOrDownTakesTheFirst)
{
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
        startWindow();
        form_->show();
        list_ = form_->eventLogList;
        for (int i = 0; i < 3; ++i)
            form_->addLogLineDirect(QStringLiteral("line %1").arg(i));
        ASSERT_EQ(list_->currentRow(), -1);
        QTest::keyClick(list_, key);
        EXPECT_EQ(list_->currentRow(), 0) << QKeySequence(key).toString().toStdString();
    }
}

// A press, a drag and a release on the list are the list's: none of them
// reaches the window behind it.
TEST_F(EventLog, AClickOrDragOnTheListStaysWithIt)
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
    form_->installEventFilter(&window);
    const QPoint from = list_->rowRect(list_->count() - 2).center();
    const QPoint to = list_->rowRect(list_->count() - 1).center();
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, from);
    QMouseEvent drag(QEvent::MouseMove, QPointF(to), list_->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list_->viewport(), &drag);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(list_->currentRow(), list_->count() - 1);
    EXPECT_EQ(window.seen, 0);
}

// Screen readers find a list whose value is the current line.
TEST_F(EventLog, ScreenReadersReadTheCurrentLine)
{
    logMore(4);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(list_);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Value), list_->item(3)->text());
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->rowRect(1).center());
    EXPECT_EQ(list->text(QAccessible::Value), list_->item(1)->text());
}

TEST_F(EventLog, RowsInViewArePaintedAndOnlyTheSelectedOneHighlighted)
{
    QPalette palette = list_->palette();
    const QColor mark(255, 0, 255);
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight, mark);
    list_->setPalette(palette);
    logMore(20);
    const QImage image = list_->viewport()->grab().toImage();
    const QColor base = list_->palette().color(QPalette::Base);

    auto count = [&](int r, auto predicate) {
        const QRect rect = list_->rowRect(r).intersected(list_->viewport()->rect());
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += predicate(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    const int last = list_->count() - 1;
    const QRect lastRect = list_->rowRect(last);
    EXPECT_GT(count(last, [&](QColor c) { return c == mark; }), lastRect.width() * lastRect.height() / 2)
        << "the selected line is highlighted";
    EXPECT_EQ(count(last - 1, [&](QColor c) { return c == mark; }), 0) << "the line above is not";
    EXPECT_GT(count(last - 1, [&](QColor c) { return c != base; }), 0) << "its text is painted";
}

// The event log on its own: a stamped line is selected and kept in the file
// with its time; a direct line is kept as it is and leaves the selection.
TEST(EventLogLines, StampedAndDirectLinesReachTheListAndTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("events.log"));
    EventLogView view;
    ::EventLog log(&view, path);
    log.log(QStringLiteral("Прибор найден"));
    log.addDirect(QStringLiteral("192.168.1.1"));

    ASSERT_EQ(view.count(), 2);
    EXPECT_EQ(view.currentRow(), 0);
    const QString stamped = view.item(0)->text();
    EXPECT_TRUE(stamped.endsWith(QStringLiteral(" -> Прибор найден"))) << stamped.toStdString();
    EXPECT_EQ(view.item(1)->text(), QStringLiteral("192.168.1.1"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), stamped + QStringLiteral("\n192.168.1.1\n"));
}

TEST(EventLogLines, WithoutAFileTheListStillKeepsEveryLine)
{
    EventLogView view;
    ::EventLog log(&view, QString());
    for (int i = 0; i < 3; ++i)
        log.log(QString::number(i));
    EXPECT_EQ(view.count(), 3);
    EXPECT_EQ(view.currentRow(), 2);
}

}  // namespace
