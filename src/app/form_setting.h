// The main window TFormSetting: every control of every page, the event log,
// connection supervision, the busy indicator with its deferred operations
// and the service hot key. All device I/O runs on the device worker; the
// window hands it operations and applies the results they return.
//
// The page handlers declared at the end are defined in form_calibration.cpp,
// form_general.cpp, form_logger.cpp and form_wifi.cpp.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/busy_state.h"
#include "app/field_presentation.h"
#include "app/supervision.h"
#include "app/timings.h"
#include "device/params.h"
#include "pages/calibration.h"
#include "pages/clock.h"
#include "pages/op_result.h"
#include "pages/settings.h"

namespace limer {
class DeviceLink;
class HidTransport;
struct DiscoveryResult;
}  // namespace limer

class BusySpinner;
class DeviceWorker;
class EventLog;
class EventLogView;
class QFrame;
class QTabWidget;
class QTimer;
namespace limer {
class ReportTraceWriter;
}
class ServiceHotKey;

struct FormOptions {
    // How reports reach the instrument (hidapi or the simulated instrument);
    // the device worker takes it over.
    std::unique_ptr<limer::HidTransport> transport;
    // nullopt: read from the user's settings.
    std::optional<LoadedSettings> settings;
    QString eventLogPath;  // --event-log: every line also appended here
    QString reportTracePath;  // --report-trace: every report as a hex line
    // Tests: the timers start and stop as usual but their ticks do not call
    // the handlers; the test calls Timer1Timer() / TimerLoadGIFTimer().
    bool manualTimers = false;
    // Replaces the error box from the start (tests); see setErrorReporter.
    std::function<void(const QString&)> errorReporter;
};

class TFormSetting : public QWidget {
    Q_OBJECT
public:
    static constexpr int opComplete = limer::pages::kOpComplete;
    static constexpr int kEventLogLines = 4;  // whole lines the event log shows

    using Operation = std::function<limer::pages::OpResult(limer::DeviceLink&)>;
    using AfterOperation = std::function<void(const limer::pages::OpResult&)>;
    // A deferred operation: runs, then calls done with its completion code.
    using DeferredOperation = std::function<void(std::function<void(int)> done)>;

    explicit TFormSetting(FormOptions options, QWidget* parent = nullptr);
    ~TFormSetting() override;

    // ---- For the pages -------------------------------------------------
    // Runs op on the device worker (after every operation queued before it),
    // then, on this thread, applies its result and calls after. If op throws,
    // the result holds only errorBox with the exception's message, and after
    // is still called with it.
    void runOperation(Operation op, AfterOperation after = {});
    // The settings' values in their controls (ShowSettingValue, with the
    // decimal separator of the moment), then the log lines in order, then
    // the error box.
    void applyResult(const limer::pages::OpResult& result);
    // Time of day + " -> " + message; appended and selected.
    void LogMessage(const QString& message);
    // Appended as it is, not selected.
    void addLogLineDirect(const QString& line);
    // The system locale's decimal separator, read at each call.
    char32_t decimalSeparator() const;
    const limer::FactoryDefaults& factoryDefaults() const { return factoryDefaults_; }
    // The series of the instrument last found (0 before any).
    std::uint16_t deviceSeries() const { return supervision_.series(); }
    const AppSettings& settings() const { return settings_; }
    // Disables the device controls, shows the busy indicator and starts
    // TimerLoadGIF with tag 1 (Wi-Fi read), 2 (logger read) or 3 (erase).
    void armDeferred(int tag);
    // Shows a conversion error (or any exception) like the framework's
    // exception box: one modal error box with the message.
    void reportError(const QString& message);
    void setErrorReporter(std::function<void(const QString&)> reporter);

    // ---- Supervision ---------------------------------------------------
    void EnableDeviceControls();
    void DisableDeviceControls();
    // The device controls' objectNames, in the order they are switched.
    static std::vector<const char*> DeviceControlNames();
    std::span<QWidget* const> deviceControls() const { return controls_; }

    // Timer handlers (TimerDateTimeTimer is the logger page's).
    void Timer1Timer();
    void TimerLoadGIFTimer();
    int loadGifTag() const { return busyState_.tag(); }
    int eraseTicks() const { return busyState_.eraseTicks(); }
    bool busy() const { return busyState_.busy(); }
    // Replaces what a tag runs (tests); tag 3 is the erase step.
    void setDeferredOperation(int tag, DeferredOperation op);

    // Service hot key: shows or hides the four service pages together.
    void ServiceHotKeyActivated();
    ServiceHotKey* serviceHotKey() const { return hotKey_; }

    // Tests: processes events until the device worker has nothing pending.
    bool waitForIdle(int timeoutMs = timings::Ms(timings::kIdleWait));

    // ---- Window --------------------------------------------------------
    // Their objectNames are the layout's: PageControl, TabSheet1..6,
    // ListBox1, PanelLoadGIF and ImageLoadGIF.
    QTabWidget* pageTabs = nullptr;
    QWidget* loggerPage = nullptr;
    QWidget* wifiPage = nullptr;
    QWidget* generalPage = nullptr;
    QWidget* temperaturePage = nullptr;
    QWidget* humidityPage = nullptr;
    QWidget* pressurePage = nullptr;
    EventLogView* eventLogList = nullptr;
    QFrame* busyPanel = nullptr;
    BusySpinner* busySpinner = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* TimerDateTime = nullptr;
    QTimer* TimerLoadGIF = nullptr;

    // ---- Page handlers -------------------------------------------------
    // form_calibration.cpp
    void FillTempDefaults();
    void FillHumiDefaults();
    void FillPressDefaults();
    void ButtonTempOffsetReadClick();
    void ButtonTempOffsetWriteClick();
    void ButtonTempSlopeReadClick();
    void ButtonTempSlopeWriteClick();
    void ButtonTempReadAllClick();
    void ButtonTempWriteAllClick();
    void ButtonTempDefaultClick();
    void ButtonHumiOffsetReadClick();
    void ButtonHumiOffsetWriteClick();
    void ButtonHumiSlopeReadClick();
    void ButtonHumiSlopeWriteClick();
    void ButtonHumiReadAllClick();
    void ButtonHumiWriteAllClick();
    void ButtonHumiDefaultClick();
    void ButtonPressOffsetReadClick();
    void ButtonPressOffsetWriteClick();
    void ButtonPressSlopeReadClick();
    void ButtonPressSlopeWriteClick();

    // form_general.cpp
    void ButtonDeviceNumberReadClick();
    void ButtonDeviceNumberWriteClick();
    void ButtonDeviceInitClick();
    void ButtonNumRecordClick();

    // form_logger.cpp
    void FillLogDefaults();
    void ButtonLogDefaultClick();
    void ButtonLogWriteAllClick();
    void ButtonLogReadAllClick();
    void ButtonLogMemEraseClick();
    // Deferred operation of tag 2: calls done(opComplete) when finished,
    // done(another code) to be run again at the next tick.
    void ReadLogSettings(std::function<void(int)> done);
    // Deferred step of tag 3 (one cmdEraseLog); calls done when sent.
    void EraseLogMemory(std::function<void()> done);
    void TimerDateTimeTimer();
    void TimePickerRTCClick();
    void TimePickerRTCChange();
    void DatePickerRTCClick();
    void DatePickerRTCChange();

    // form_wifi.cpp
    void FillWiFiDefaults();
    void ButtonWiFiDefaultClick();
    void ButtonWiFiReadAllClick();
    void ButtonWiFiWriteAllClick();
    // Deferred operation of tag 1, like ReadLogSettings.
    void ReadWiFiSettings(std::function<void(int)> done);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // form_layout.cpp: the window, its pages and their decoration, and a
    // widget for every field row.
    void buildForm();

    // The widget of a control, as the kind its row gives it.
    template <class W>
    W* widget(const Control& control) const
    {
        return static_cast<W*>(controls_[DeviceControlIndex(control)]);
    }
    template <class W>
    W* widget(ButtonId button) const
    {
        return widget<W>(ControlOf(button));
    }
    // What the operator has put into the settings of a page, by setting.
    limer::pages::SettingValues pageValues(limer::pages::Page page) const;

    // form_calibration.cpp: what the calibration handlers share.
    void calibrationSingleRead(limer::pages::SettingId setting);
    void calibrationSingleWrite(limer::pages::SettingId setting);
    void calibrationReadAll(limer::pages::CoeffPage page);
    void calibrationWriteAll(limer::pages::CoeffPage page);
    void fillCalibrationDefaults(limer::pages::CalPage page);
    // form_logger.cpp: the clock pickers set from code, not by the operator.
    void showClock(const limer::pages::ClockDateTime& shown);

    void FormCreate();
    void connectHandlers();
    void installKeyFilters();
    void onDiscovery(const limer::DiscoveryResult& result);
    void completeDeferred();
    void placeSpinner();
    // Rows of the event log as tall as its font's lines, and a font small
    // enough that kEventLogLines whole lines fit the list.
    void fitEventLogRows();
    void setServicePagesVisible(bool visible);
    // The time of day in the user's long time format, made once a second.
    // Runs a handler so that no exception leaves it.
    void guarded(const std::function<void()>& handler);

    AppSettings settings_;
    limer::FactoryDefaults factoryDefaults_;
    std::unique_ptr<DeviceWorker> worker_;
    std::shared_ptr<limer::ReportTraceWriter> trace_;
    std::unique_ptr<EventLog> eventLog_;
    ServiceHotKey* hotKey_ = nullptr;
    std::function<void(const QString&)> errorReporter_;
    // Every control's widget, in the device-control order.
    std::vector<QWidget*> controls_ = std::vector<QWidget*>(DeviceControls().size());
    std::array<DeferredOperation, 4> deferredOps_{};

    Supervision supervision_;
    BusyState busyState_;
    int logReadAttempts_ = 0;  // runs of the current data logger read
    std::optional<limer::pages::InstrumentClock> instrumentClock_;  // as last read
    bool centred_ = false;
    bool manualTimers_ = false;
};

// Where a window of outer size `outer` opens on a screen's available area:
// centred, but with its top-left corner (and so its title bar) on the area
// when the window is larger than the area.
QPoint CentredTopLeft(const QRect& area, const QSize& outer);
