// Details of the window the operator sees: the clock pickers at start, the
// fields' font, the event log's four whole lines and where the window opens.
#include <QDateEdit>
#include <QDateTime>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include "app/event_log_view.h"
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
    form_->show();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime shown(control<QDateEdit>("DatePickerRTC")->date(), control<QTimeEdit>("TimePickerRTC")->time());
    EXPECT_GE(shown, before) << shown.toString(Qt::ISODate).toStdString();
    EXPECT_LE(shown, after) << shown.toString(Qt::ISODate).toStdString();
    // Showing the window is no change by the operator: the following goes on.
    EXPECT_TRUE(form_->TimerDateTime->isActive());
}

TEST_F(WindowDetails, AStoppedClockFollowingIsNotOverriddenByTheShow)
{
    startWindow();
    auto* date = control<QDateEdit>("DatePickerRTC");
    date->setDate(QDate(2031, 5, 17));  // the operator's change stops the following
    ASSERT_FALSE(form_->TimerDateTime->isActive());
    form_->show();
    EXPECT_EQ(date->date(), QDate(2031, 5, 17));
}

// Numbers, dates and addresses skip text shaping (the cost of showing a value
// read); names keep it, or Arabic letters would stand unjoined. Otherwise
// every field looks as the page does: its family and size, and a later
// change of the window's font reaches it. The address fields stay
// fixed-pitch.
TEST_F(WindowDetails, FieldsTakeTheWindowsFontAndOnlyNamesAreShaped)
{
    startWindow();
    struct FieldCase {
        const char* name;
        bool unshaped;
    };
    const FieldCase fields[] = {
        {"EditTempOffset", true}, {"EditDeviceNumber", true}, {"EditTLimitMin", true}, {"TimePickerRTC", true},
        {"DatePickerRTC", true},  {"EditDeviceName", false},  {"EditNetName", false},  {"EditPort", false},
    };
    const QFont window = form_->font();
    for (const FieldCase& c : fields) {
        const QFont f = control(c.name)->font();
        EXPECT_EQ(f.family(), window.family()) << c.name;
        EXPECT_EQ(f.pixelSize(), window.pixelSize()) << c.name;
        EXPECT_EQ(bool(f.styleStrategy() & QFont::PreferNoShaping), c.unshaped) << c.name;
    }
    const QFont address = control("MaskEditIPAddr")->font();
    EXPECT_TRUE(QFontInfo(address).fixedPitch());
    EXPECT_EQ(address.pixelSize(), window.pixelSize());
    EXPECT_TRUE(address.styleStrategy() & QFont::PreferNoShaping);

    QFont bigger = window;
    bigger.setPixelSize(window.pixelSize() + 3);
    form_->setFont(bigger);
    for (const FieldCase& c : fields)
        EXPECT_EQ(control(c.name)->font().pixelSize(), bigger.pixelSize()) << c.name;
}

// The rows of the list that lie wholly inside its viewport.
int WholeRows(const EventLogView* list)
{
    const QRect view = list->viewport()->rect();
    int whole = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QRect row = list->rowRect(i);
        if (row.isValid() && view.contains(row))
            ++whole;
    }
    return whole;
}

TEST_F(WindowDetails, TheEventLogShowsFourWholeLinesWhateverItsFont)
{
    startWindow();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    for (int i = 0; i < 12; ++i)
        form_->LogMessage(QStringLiteral("Строка %1 журнала событий").arg(i));
    EventLogView* log = form_->eventLogList;

    // With the window's own font, four lines as the layout intends.
    QCoreApplication::processEvents();
    EXPECT_EQ(WholeRows(log), 4);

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
        EXPECT_GE(log->rowRect(0).height(), line) << name;
        // The newest line is wholly in view.
        EXPECT_TRUE(log->viewport()->rect().contains(log->rowRect(log->count() - 1))) << name;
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
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    const QRect area = form_->screen()->availableGeometry();
    const QRect frame = form_->frameGeometry();
    EXPECT_EQ(frame.topLeft(), CentredTopLeft(area, frame.size()));
    EXPECT_TRUE(area.contains(frame)) << "area " << area.width() << "x" << area.height();
}

}  // namespace
