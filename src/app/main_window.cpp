#include "app/main_window.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "app/calibration_page.h"
#include "app/device_worker.h"
#include "app/event_log.h"
#include "app/general_page.h"
#include "app/logger_page.h"
#include "app/operation_runner.h"
#include "app/service_hot_key.h"
#include "app/timings.h"
#include "app/wifi_page.h"
#include "device/discovery.h"
#include "device/series.h"
#include "pages/settings.h"

namespace {

// Tahoma 8 pt where installed, else a sans-serif of about its metrics. In
// points, so that it follows the screen's font resolution.
QFont WindowFont()
{
    QFont f(QFontDatabase::families().contains(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                                         : QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    return f;
}

// The window's proportions at its own font: the pages 633 x 337 pixels, the
// event log four lines (60 pixels) below them. A larger font makes both
// larger.
constexpr QSize kPagesSize{633, 337};
constexpr int kEventLogHeight = 60;
constexpr int kEventLogLines = 4;

// The pages and the event log below them, in `holder`, which takes their
// size.
void LayOutContent(QWidget* holder, QTabWidget* tabs, QWidget* eventLog)
{
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(8, 4, 7, 7);
    layout->setSpacing(6);
    layout->addWidget(tabs);
    layout->addWidget(eventLog);  // after the pages for the Tab key
    // As large as the pages and the log need, and no larger or smaller.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->activate();
}

}  // namespace

MainWindow::MainWindow(WindowOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    const LoadedSettings loaded = options.settings ? *options.settings : ReadAppSettings();
    settings_ = loaded.values;

    // 1. The window, its pages and the event log.
    setObjectName(QStringLiteral("FormSetting"));
    setWindowTitle(QStringLiteral(" ЛИМЕР USB Конфигуратор v.1.0."));
    setFont(WindowFont());
    // The desktop's palette whole: a background of our own under the theme's
    // text colour made every caption vanish under a dark theme.

    OperationRunner::Options run;
    run.transport = std::move(options.transport);
    run.eventLogPath = options.eventLogPath;
    run.reportTracePath = options.reportTracePath;
    run.errorReporter = std::move(options.errorReporter);
    operations_ = new OperationRunner(this, controls_, std::move(run));
    connect(operations_, &OperationRunner::busyStarted, this, [this] { controls_.disable(); });
    // Supervision may have seen the instrument go while the operation ran;
    // then the controls wait for it to be found again.
    connect(operations_, &OperationRunner::busyEnded, this, [this] {
        if (supervision_.connected())
            enableDeviceControls();
    });
    operations_->worker().setGuards(settings_.writeOpenGuard, settings_.writeCloseGuard);

    pageContext_ = std::make_unique<PageContext>(
        PageContext{*operations_, controls_, factoryDefaults_, settings_, [this] { return supervision_.series(); }});
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl"));
    // Built in the order of their tabs, which is the order of the Tab key.
    loggerPage_ = new LoggerPage(*pageContext_, tabs_);
    wifiPage_ = new WiFiPage(*pageContext_, tabs_);
    generalPage_ = new GeneralPage(*pageContext_, tabs_);
    temperaturePage_ = new CalibrationPage(*pageContext_, limer::pages::CalPage::Temp, tabs_);
    humidityPage_ = new CalibrationPage(*pageContext_, limer::pages::CalPage::Humi, tabs_);
    pressurePage_ = new CalibrationPage(*pageContext_, limer::pages::CalPage::Press, tabs_);
    pageTabs_ = {
        {loggerPage_, QStringLiteral("Регистратор данных"), ShownWhen::Always},
        {wifiPage_, QStringLiteral("Wi-Fi"), ShownWhen::WiFi},
        {generalPage_, QStringLiteral("Обшие"), ShownWhen::Service},
        {temperaturePage_, QStringLiteral("Температура"), ShownWhen::Service},
        {humidityPage_, QStringLiteral("Влажность"), ShownWhen::Service},
        {pressurePage_, QStringLiteral("Давление"), ShownWhen::Service},
    };
    // Each page's layout measures it once while it is a tab, so that the tab
    // widget is as large as its largest page from the start.
    for (const PageTab& tab : pageTabs_)
        tabs_->addTab(tab.page, tab.caption);
    layOut();

    discoveryTimer_ = new QTimer(this);
    discoveryTimer_->setObjectName(QStringLiteral("Timer1"));
    discoveryTimer_->setInterval(timings::kFirstDiscovery);
    discoveryTimer_->setSingleShot(true);
    connect(discoveryTimer_, &QTimer::timeout, this, [this] { operations_->guard([this] { lookForInstrument(); }); });

    for (const QString& line : loaded.problems)
        operations_->log(line);

    // 2. Only the data logger tab stays.
    showPages();
    tabs_->setCurrentWidget(loggerPage_);

    // 3. Factory defaults.
    factoryDefaults_.LoadFactoryDefaults();

    // 4. The HID library; its failure lines go to the log.
    for (const std::string& line : operations_->worker().loadHidLibrary(timings::kLibraryLoadLimit))
        operations_->log(QString::fromStdString(line));

    // 5. No instrument yet.
    controls_.disable();

    // 6. The first look for the instrument comes after 100 ms.
    discoveryTimer_->start();

    // 7. The pages' defaults.
    operations_->guard([this] {
        temperaturePage_->fillDefaults();
        humidityPage_->fillDefaults();
        pressurePage_->fillDefaults();
        loggerPage_->fillDefaults();
        wifiPage_->fillDefaults();
    });

    hotKey_ = new ServiceHotKey(settings_.serviceHotKeyLetter, this);
    connect(hotKey_, &ServiceHotKey::activated, this, &MainWindow::toggleServicePages);
    hotKey_->registerKey();
}

MainWindow::~MainWindow()
{
    // Device I/O ends before the controls go.
    delete operations_;
}

void MainWindow::layOut()
{
    tabs_->setMinimumSize(kPagesSize);
    operations_->eventLog().setShownLines(kEventLogLines, kEventLogHeight);
    LayOutContent(this, tabs_, operations_->eventLogView());
}

// ---- Connection supervision -----------------------------------------------

void MainWindow::lookForInstrument()
{
    discoveryTimer_->setInterval(timings::kDiscoveryInterval);
    discoveryTimer_->stop();
    operations_->worker().findDevice([this](const limer::DiscoveryResult& result) {
        operations_->guard([&] { onDiscovery(result); });
        discoveryTimer_->start();
    });
}

void MainWindow::onDiscovery(const limer::DiscoveryResult& result)
{
    const Supervision::Step step = supervision_.onDiscovery(result);
    for (const std::string& line : step.log)
        operations_->log(QString::fromStdString(line));
    if (step.change == Supervision::Change::Found) {
        enableDeviceControls();
        wifiShown_ = limer::HasAbility(supervision_.series(), limer::pages::PageNeeds(limer::pages::Page::WiFi));
        showPages();
    } else if (step.change == Supervision::Change::Lost) {
        controls_.disable();
    }
}

void MainWindow::enableDeviceControls() { controls_.enable(supervision_.series()); }

// ---- Service pages --------------------------------------------------------

void MainWindow::toggleServicePages()
{
    servicePagesShown_ = !servicePagesShown_;
    showPages();
}

void MainWindow::showPages()
{
    // A hidden tab (setTabVisible) can still be reached by Ctrl+Tab and the
    // wheel over the tab bar, and a screen reader lists it: a page not shown
    // is taken off the tab widget instead.
    int at = 0;
    for (const PageTab& tab : pageTabs_) {
        const bool shown = tab.when == ShownWhen::Always || (tab.when == ShownWhen::WiFi && wifiShown_)
                           || (tab.when == ShownWhen::Service && servicePagesShown_);
        const int index = tabs_->indexOf(tab.page);
        if (shown && index < 0)
            tabs_->insertTab(at, tab.page, tab.caption);
        else if (!shown && index >= 0)
            tabs_->removeTab(index);
        at += shown ? 1 : 0;
    }
}

// ---- Window -----------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event)
{
    // Sized and placed before the window system first maps the window.
    if (!placed_) {
        placed_ = true;
        if (QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            const Frame frame = windowFrame();
            fitInto(area, frame.margins);
            QPoint at = CentredTopLeft(area, size().grownBy(frame.margins));
            // A window without its frame yet is put with its own area where
            // the frame's corner is to be.
            if (frame.guessed)
                at += QPoint(frame.margins.left(), frame.margins.top());
            move(at);
        }
    }
    QWidget::showEvent(event);
}

MainWindow::Frame MainWindow::windowFrame() const
{
    if (const QWindow* w = windowHandle(); w && !w->frameMargins().isNull())
        return {w->frameMargins(), false};
    // Before its first mapping the window has no frame yet; the window
    // manager's is taken to be about a title bar and a border.
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    return {{border, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), border, border}, true};
}

void MainWindow::fitInto(const QRect& area, const QMargins& frame)
{
    const QSize room = area.size().shrunkBy(frame);
    const QSize whole = size();
    if (whole.width() <= room.width() && whole.height() <= room.height())
        return;

    // Larger than the screen (a large scale factor or font): the pages and
    // the log scroll inside a window that fits, frame and close button on
    // the screen. Only then, so that in the usual case a screen reader finds
    // the same window as ever.
    delete layout();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* content = new QWidget(this);
    LayOutContent(content, tabs_, operations_->eventLogView());
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("PageScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The Tab key passes it by; it still brings the focused control into view.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);

    // A scroll bar across one side takes room from the other.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
    QSize fitted = whole;
    if (fitted.width() > room.width())
        fitted = {room.width(), fitted.height() + bar};
    if (fitted.height() > room.height())
        fitted = {std::min(room.width(), fitted.width() + bar), room.height()};
    setMaximumSize(whole + QSize(bar, bar));
    resize(fitted);
}

QPoint CentredTopLeft(const QRect& area, const QSize& outer)
{
    return {area.x() + std::max(0, (area.width() - outer.width()) / 2),
            area.y() + std::max(0, (area.height() - outer.height()) / 2)};
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && layout()) {
        // The controls have taken their sizes for the new font; every layout
        // measures again, also on the pages not shown, which do not tell
        // their tab widget by themselves.
        for (QLayout* l : findChildren<QLayout*>())
            l->invalidate();
        layout()->activate();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The window is going: the key is free for others from now on.
    if (hotKey_)
        hotKey_->unregisterKey();
    // A write sequence cut at its middle would leave the instrument between
    // opening and closing its write: the exchange on the device worker ends
    // first (milliseconds), then the window closes. Nothing new starts
    // meanwhile; the erase's busy time after its exchange is not waited for.
    if (!operations_->idle()) {
        event->ignore();
        if (!closingWhenIdle_) {
            closingWhenIdle_ = true;
            discoveryTimer_->stop();
            operations_->stopDeferred();
            controls_.disable();
            setWindowTitle(windowTitle() + QStringLiteral(" Завершение…"));
            // Queued: the close comes after the last result has been applied.
            connect(&operations_->worker(), &DeviceWorker::idle, this, &QWidget::close, Qt::QueuedConnection);
        }
        return;
    }
    QWidget::closeEvent(event);
}
