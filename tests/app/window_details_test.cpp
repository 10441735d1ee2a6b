// Details of the window the operator sees: the clock pickers at start, the
// fields' font, the event log's four whole lines and where the window opens.
#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include "app/field_presentation.h"
#include "app_fixture.h"

namespace {

class WindowDetails : public AppFixture {};

TEST_F(WindowDetails, ClockPickersShowTheComputersClockFromTheFirstShow)
{
    // No tick of the clock following runs here: what the pickers show comes
    // from the window being shown.
    startWindow();
    QDateTime before = QDateTime::currentDateTime();
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    window_->show();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime shown(control<QDateEdit>("DatePickerRTC")->date(), control<QTimeEdit>("TimePickerRTC")->time());
    EXPECT_GE(shown, before) << shown.toString(Qt::ISODate).toStdString();
    EXPECT_LE(shown, after) << shown.toString(Qt::ISODate).toStdString();
    // Showing the window is no change by the operator: the following goes on.
    EXPECT_TRUE(clockTimer()->isActive());
}

TEST_F(WindowDetails, AStoppedClockFollowingIsNotOverriddenByTheShow)
{
    startWindow();
    auto* date = control<QDateEdit>("DatePickerRTC");
    date->setDate(QDate(2031, 5, 17));  // the operator's change stops the following
    ASSERT_FALSE(clockTimer()->isActive());
    window_->show();
    EXPECT_EQ(date->date(), QDate(2031, 5, 17));
}

// Every field looks as the page does: its family and size, and a later
// change of the window's font reaches it. The address fields take a family
// in which a blank is as wide as a digit, so that their groups line up, at
// the page's size.
TEST_F(WindowDetails, FieldsTakeTheWindowsFontAndAddressesLineUpTheirGroups)
{
    startWindow();
    const char* const fields[] = {"EditTempOffset", "EditDeviceNumber", "EditTLimitMin", "TimePickerRTC",
                                  "DatePickerRTC",  "EditDeviceName",   "EditNetName",   "EditPort"};
    const char* const addresses[] = {"MaskEditIPAddr", "MaskEditMask", "MaskEditGateway"};
    auto pixels = [](const QFont& f) { return QFontInfo(f).pixelSize(); };
    const QFont window = window_->font();
    for (const char* name : fields) {
        const QFont f = control(name)->font();
        EXPECT_EQ(f.family(), window.family()) << name;
        EXPECT_EQ(pixels(f), pixels(window)) << name;
        EXPECT_FALSE(f.styleStrategy() & QFont::PreferNoShaping) << name << ": text is shaped as everywhere";
    }
    for (const char* name : addresses) {
        const QFont f = control(name)->font();
        EXPECT_EQ(pixels(f), pixels(window)) << name;
        const QFontMetrics metrics(f);
        const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
        for (const QChar c : QStringLiteral("0123456789."))
            EXPECT_EQ(metrics.horizontalAdvance(c), blank) << name << " '" << c.toLatin1() << "'";
    }

    QFont bigger = window;
    bigger.setPixelSize(pixels(window) + 3);
    window_->setFont(bigger);
    for (const char* name : fields)
        EXPECT_EQ(pixels(control(name)->font()), pixels(bigger)) << name;
    for (const char* name : addresses)
        EXPECT_EQ(pixels(control(name)->font()), pixels(bigger)) << name;
}

// The rows of the list that lie wholly inside its viewport.
int WholeRows(const QTableView* list)
{
    const QRect view = list->viewport()->rect();
    int whole = 0;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        const QRect row = list->visualRect(list->model()->index(i, 0));
        if (row.isValid() && view.contains(row))
            ++whole;
    }
    return whole;
}

TEST_F(WindowDetails, TheEventLogShowsFourWholeLinesWhateverItsFont)
{
    startWindow();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    for (int i = 0; i < 12; ++i)
        operations().log(QStringLiteral("Строка %1 журнала событий").arg(i));
    QTableView* log = eventLog();

    // With the window's own font, four lines in the 60 pixels the window
    // has always given them.
    QCoreApplication::processEvents();
    EXPECT_EQ(WholeRows(log), 4);
    EXPECT_EQ(log->height(), 60);

    struct FontCase {
        const char* family;
        int pixels;  // < 0: points instead
        int points;
    };
    // clang-format off
    const FontCase fonts[] = {
        {"DejaVu Sans", 11, 0}, {"DejaVu Serif", 12, 0}, {"DejaVu Sans Mono", 13, 0},
        {"DejaVu Sans", 16, 0}, {"DejaVu Sans", 24, 0},  {"DejaVu Sans", -1, 8},
        {"DejaVu Sans", -1, 14}, {"Sans Serif", 9, 0},
    };
    // clang-format on
    for (const FontCase& f : fonts) {
        QFont font{QString::fromLatin1(f.family)};
        if (f.pixels > 0)
            font.setPixelSize(f.pixels);
        else
            font.setPointSize(f.points);
        log->setFont(font);
        QCoreApplication::processEvents();
        log->scrollToBottom();
        const std::string name = std::string(f.family) + " " + std::to_string(f.pixels > 0 ? f.pixels : f.points)
                                 + (f.pixels > 0 ? "px" : "pt");
        EXPECT_GE(WholeRows(log), 4) << name;
        // Each row holds its whole line of text.
        const int line = QFontMetrics(log->font()).height();
        EXPECT_GE(log->visualRect(log->model()->index(0, 0)).height(), line) << name;
        // The newest line is wholly in view, and the window holds the list.
        const QModelIndex newest = log->model()->index(logCount() - 1, 0);
        EXPECT_TRUE(log->viewport()->rect().contains(log->visualRect(newest))) << name;
        EXPECT_TRUE(window_->rect().contains(log->geometry())) << name;
    }
}

// The Tab key walks each page's controls in the order the window has always
// had: row by row as the operator reads them, the page's buttons last, then
// the event log. The window opens with the focus on the tab bar.
TEST_F(WindowDetails, TheTabKeyWalksEachPageInItsOrder)
{
    startWindow(U"18000001");
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    EXPECT_EQ(QApplication::focusWidget(), tabs()->tabBar())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    tick();
    window_->toggleServicePages();
    struct PageOrder {
        int sheet;
        QStringList controls;
    };
    const PageOrder pages[] = {
        {1,
         {"ComboBoxLogInterval", "CheckBoxTemperatureLog", "CheckBoxHumidityLog", "CheckBoxPressureLog",
          "TimePickerRTC", "DatePickerRTC", "EditTLimitMin", "EditTLimitMax", "EditRHLimitMin", "EditRHLimitMax",
          "ButtonLogMemErase", "ButtonLogDefault", "ButtonLogReadAll", "ButtonLogWriteAll"}},
        {2,
         {"EditDeviceName", "ComboBoxWiFiInterval", "EditNetName", "EditPassw", "MaskEditIPAddr", "MaskEditMask",
          "MaskEditGateway", "EditPort", "ButtonWiFiDefault", "ButtonWiFiReadAll", "ButtonWiFiWriteAll"}},
        {3,
         {"EditDeviceNumber", "ButtonDeviceNumberRead", "ButtonDeviceNumberWrite", "ButtonDeviceInit",
          "ButtonNumRecord"}},
        {4,
         {"EditTempOffset", "ButtonTempOffsetRead", "ButtonTempOffsetWrite", "EditTempSlope", "ButtonTempSlopeRead",
          "ButtonTempSlopeWrite", "EditTempCoeffA1", "EditTempCoeffB1", "EditTempCoeffC1", "EditTempCoeffAlfa1",
          "ButtonTempDefault", "ButtonTempReadAll", "ButtonTempWriteAll"}},
        {5,
         {"EditHumiOffset", "ButtonHumiOffsetRead", "ButtonHumiOffsetWrite", "EditHumiSlope", "ButtonHumiSlopeRead",
          "ButtonHumiSlopeWrite", "EditHumiCoeffA1", "EditHumiCoeffB1", "EditHumiCoeffC1", "EditHumiCoeffAlfa1",
          "EditHumiCoeffA2", "EditHumiCoeffB2", "EditHumiCoeffC2", "EditHumiCoeffAlfa2", "ButtonHumiDefault",
          "ButtonHumiReadAll", "ButtonHumiWriteAll"}},
        {6,
         {"EditPressOffset", "ButtonPressOffsetRead", "ButtonPressOffsetWrite", "EditPressSlope",
          "ButtonPressSlopeRead", "ButtonPressSlopeWrite"}},
    };
    for (const PageOrder& page : pages) {
        SCOPED_TRACE(page.sheet);
        tabs()->setCurrentWidget(sheet(page.sheet));
        QWidget* first = control(page.controls.front().toLatin1().constData());
        first->setFocus(Qt::TabFocusReason);
        // The control that has the focus; a picker's or combo box's inner
        // part stands for it, and Tab in a picker first walks its sections.
        auto focused = [] {
            QWidget* now = QApplication::focusWidget();
            while (now && now->objectName().isEmpty())
                now = now->parentWidget();
            return now ? now->objectName() : QString();
        };
        QStringList walked{focused()};
        for (int presses = 0; walked.size() < page.controls.size() && presses < 3 * page.controls.size(); ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (focused() != walked.back())
                walked << focused();
        }
        EXPECT_EQ(walked.join(QLatin1Char(' ')).toStdString(), page.controls.join(QLatin1Char(' ')).toStdString());
    }
}

// Every label names its field for screen readers and the mnemonic: the
// field is the label's buddy.
TEST_F(WindowDetails, EveryFieldsLabelHasItAsBuddy)
{
    startWindow();
    int labelled = 0;
    for (const Control* row : AllControls()) {
        if (!row->label.objectName)
            continue;
        auto* label = control<QLabel>(row->label.objectName);
        ASSERT_NE(label, nullptr) << row->label.objectName;
        EXPECT_EQ(label->buddy(), control(row->objectName)) << row->label.objectName;
        ++labelled;
    }
    EXPECT_GT(labelled, 0);
}

// With a larger font every control still shows whole: inside the window and
// its page, its caption not cut, and no two controls of a box on each other.
TEST_F(WindowDetails, WithALargerFontTheWindowGrowsAndStaysWhole)
{
    startWindow(U"18000001");
    tick();
    window_->toggleServicePages();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    const QSize own = window_->size();
    for (const int pixels : {16, 22}) {
        SCOPED_TRACE(pixels);
        QFont font = window_->font();
        font.setPixelSize(pixels);
        window_->setFont(font);
        QTest::qWait(50);  // the layouts take the new sizes, the window its new size
        EXPECT_GT(window_->width(), own.width());
        EXPECT_GT(window_->height(), own.height());
        EXPECT_TRUE(window_->rect().contains(eventLog()->geometry()));
        for (int n = 1; n <= 6; ++n) {
            tabs()->setCurrentWidget(sheet(n));
            QTest::qWait(20);
            QWidget* page = sheet(n);
            ASSERT_TRUE(page->isVisible()) << n;
            std::vector<QWidget*> placed;
            for (QWidget* w : page->findChildren<QWidget*>()) {
                if (w->objectName().isEmpty() || !w->isVisible())
                    continue;  // parts of pickers and combo boxes
                const std::string name = w->objectName().toStdString();
                const QRect inPage(w->mapTo(page, QPoint(0, 0)), w->size());
                EXPECT_TRUE(page->rect().contains(inPage))
                    << name << " at " << inPage.x() << "," << inPage.y() << " " << inPage.width() << "x"
                    << inPage.height() << " in a page of " << page->width() << "x" << page->height();
                EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
                if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
                    EXPECT_GE(w->width(), w->sizeHint().width()) << name << ": caption cut";
                }
                placed.push_back(w);
            }
            for (QWidget* a : placed) {
                for (QWidget* b : placed) {
                    if (a != b && a->parentWidget() == b->parentWidget()) {
                        EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                            << a->objectName().toStdString() << " on " << b->objectName().toStdString();
                    }
                }
            }
        }
    }
}

struct PlaceCase {
    const char* what;
    QRect area;
    QSize outer;
    QPoint topLeft;
};

TEST(WindowPlace, CentredOnTheAvailableAreaWithTheTopLeftKeptOnIt)
{
    // clang-format off
    const PlaceCase cases[] = {
        {"fits: centred", QRect(0, 0, 1024, 768), QSize(648, 435), QPoint(188, 166)},
        {"area below a top panel", QRect(0, 30, 1280, 994), QSize(656, 440), QPoint(312, 307)},
        {"second screen", QRect(1920, 0, 1280, 1024), QSize(648, 414), QPoint(2236, 305)},
        {"scale 2 on 1280 pixels: wider than the area", QRect(0, 0, 640, 512), QSize(656, 437), QPoint(0, 37)},
        {"wider on a second screen", QRect(1280, 0, 640, 400), QSize(656, 437), QPoint(1280, 0)},
        {"taller below a panel", QRect(0, 24, 800, 400), QSize(656, 437), QPoint(72, 24)},
        {"exactly the area", QRect(10, 20, 656, 437), QSize(656, 437), QPoint(10, 20)},
    };
    // clang-format on
    for (const PlaceCase& c : cases)
        EXPECT_EQ(CentredTopLeft(c.area, c.outer), c.topLeft) << c.what;
}

TEST_F(WindowDetails, TheWindowOpensCentredOnItsScreen)
{
    startWindow();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    const QRect area = window_->screen()->availableGeometry();
    const QRect frame = window_->frameGeometry();
    EXPECT_EQ(frame.topLeft(), CentredTopLeft(area, frame.size()));
    EXPECT_TRUE(area.contains(frame)) << "area " << area.width() << "x" << area.height();
}

// A large font (or scale factor) makes the window larger than its screen:
// it opens fitted to the screen's available area with the pages and the log
// scrolling inside it, the Tab key going from control to control as ever and
// bringing each into view.
TEST_F(WindowDetails, AWindowLargerThanItsScreenOpensFittedWithItsContentScrolling)
{
    startWindow(U"24012345");
    QFont large = window_->font();
    large.setPointSize(large.pointSize() * 3);
    window_->setFont(large);
    const QRect area = window_->screen()->availableGeometry();
    ASSERT_GT(window_->width(), area.width()) << "the font does not make the window wider than the screen";

    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_TRUE(area.contains(window_->frameGeometry()));
    auto* scroller = window_->findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    auto* eventLog = control("ListBox1");
    EXPECT_TRUE(scroller->widget()->isAncestorOf(control("PageControl")));
    EXPECT_TRUE(scroller->widget()->isAncestorOf(eventLog));
    // Nothing of the pages is squeezed: the content keeps the size it needs.
    EXPECT_GT(scroller->widget()->width(), scroller->viewport()->width());

    // The right-most button is cut by the window's edge until the Tab key
    // reaches it; then it is in view whole.
    auto* save = control("ButtonLogWriteAll");
    const auto inView = [&](QWidget* w, const QRect& part) {
        return scroller->viewport()->rect().contains(part.translated(w->mapTo(scroller->viewport(), QPoint(0, 0))));
    };
    ASSERT_FALSE(inView(save, save->rect()));
    tick();  // the instrument is found: the buttons take the focus
    control("ButtonLogReadAll")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), save);
    EXPECT_TRUE(inView(save, save->rect()));
    QTest::keyClick(save, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), eventLog);
    // The log is larger than the window: its current line comes into view.
    auto* view = qobject_cast<QTableView*>(eventLog);
    ASSERT_TRUE(view->currentIndex().isValid());
    const QRect line = view->visualRect(view->currentIndex());
    const QRect shown = line.translated(view->viewport()->mapTo(scroller->viewport(), QPoint(0, 0)));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), scroller->viewport()->rect().bottom());
}

}  // namespace
