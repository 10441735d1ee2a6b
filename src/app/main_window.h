// The main window: the six pages on their tabs above the event log, each
// page with its own controls and handlers; connection supervision, which
// switches the device controls with the instrument's presence and shows the
// Wi-Fi page for instruments that have Wi-Fi; and the service hot key that
// shows and hides the service pages. Operations run through the operation
// runner, which owns the device worker, the busy indicator and the event log.
//
// Every control keeps the objectName of the original form (PageControl,
// TabSheet1..6, ListBox1, ButtonLogReadAll, ...), and so do the timers
// (Timer1 for discovery, TimerLoadGIF for the busy indicator, TimerDateTime
// for the clock pickers): tests and automation find them by these names.
#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_settings.h"
#include "app/device_controls.h"
#include "app/page.h"
#include "app/supervision.h"
#include "device/params.h"

namespace limer {
class HidTransport;
struct DiscoveryResult;
}  // namespace limer

class CalibrationPage;
class GeneralPage;
class LoggerPage;
class OperationRunner;
class QTabWidget;
class QTimer;
class ServiceHotKey;
class WiFiPage;

struct WindowOptions {
    // How reports reach the instrument (hidapi or the simulated instrument);
    // the device worker takes it over.
    std::unique_ptr<limer::HidTransport> transport;
    // nullopt: read from the user's settings.
    std::optional<LoadedSettings> settings;
    QString eventLogPath;  // --event-log: every line also appended here
    QString reportTracePath;  // --report-trace: every report as a hex line
    // Where error boxes go; empty: a modal box over the window.
    std::function<void(const QString&)> errorReporter;
};

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(WindowOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    OperationRunner& operations() { return *operations_; }
    const DeviceControls& deviceControls() const { return controls_; }
    // The series of the instrument last found (0 before any).
    std::uint16_t deviceSeries() const { return supervision_.series(); }
    ServiceHotKey* serviceHotKey() const { return hotKey_; }
    // Shows the four service pages if hidden, hides them if shown.
    void toggleServicePages();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layOut();
    // Makes the pages and the log scroll in a window that fits `area` with
    // its frame when the whole window does not.
    void fitInto(const QRect& area, const QMargins& frame);
    // The window manager's frame, or a guess at it before it is known.
    struct Frame {
        QMargins margins;
        bool guessed;
    };
    Frame windowFrame() const;
    void lookForInstrument();
    void onDiscovery(const limer::DiscoveryResult& result);
    void enableDeviceControls();
    // Puts on the tab bar exactly the pages that are to be shown now, each at
    // its place in kPages' order; a page not shown is not a tab at all, so no
    // key, wheel or click can reach it.
    void showPages();

    // The pages in the order of their tabs, and when each is shown.
    enum class ShownWhen : std::uint8_t { Always, WiFi, Service };
    struct PageTab {
        QWidget* page;
        QString caption;
        ShownWhen when;
    };
    std::vector<PageTab> pageTabs_;
    bool servicePagesShown_ = false;
    bool wifiShown_ = false;

    AppSettings settings_;
    limer::FactoryDefaults factoryDefaults_;
    DeviceControls controls_;
    OperationRunner* operations_ = nullptr;
    std::unique_ptr<PageContext> pageContext_;
    QTabWidget* tabs_ = nullptr;
    LoggerPage* loggerPage_ = nullptr;
    WiFiPage* wifiPage_ = nullptr;
    GeneralPage* generalPage_ = nullptr;
    CalibrationPage* temperaturePage_ = nullptr;
    CalibrationPage* humidityPage_ = nullptr;
    CalibrationPage* pressurePage_ = nullptr;
    QTimer* discoveryTimer_ = nullptr;
    Supervision supervision_;
    ServiceHotKey* hotKey_ = nullptr;
    bool placed_ = false;
    bool closingWhenIdle_ = false;  // a close waits for the device worker
};

// Where a window of outer size `outer` opens on a screen's available area:
// centred, but with its top-left corner (and so its title bar) on the area
// when the window is larger than the area.
QPoint CentredTopLeft(const QRect& area, const QSize& outer);
