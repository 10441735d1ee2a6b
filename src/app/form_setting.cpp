/*
 * Builds the main window and runs what the page handlers share. The constructor builds the form,
 * wires the handlers, starts the device worker with its guards and optional report trace, hides
 * every tab but the data logger's, fills the pages' defaults and starts discovery. runOperation
 * sends an operation to the worker, and applyResult writes what comes back into the controls, the
 * event log and the error box. Timer1 drives discovery, and the Supervision steps it yields turn
 * the device controls on or off. TimerLoadGIF drives BusyState through deferred operations 1 to 3
 * until completeDeferred.
 */
#include "app/form_setting.h"
#include "app/timings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "app/busy_spinner.h"
#include "app/busy_state.h"
#include "app/device_worker.h"
#include "app/event_log.h"
#include "app/event_log_view.h"
#include "app/field_widgets.h"
#include "app/numeric_key_filter.h"
#include "app/service_hot_key.h"
#include "app/supervision.h"
#include "device/discovery.h"
#include "device/report_trace.h"
#include "device/series.h"

namespace {

using limer::pages::SettingId;

// The time or date picker of the clock setting, looked up in the field presentation.
const Control& ClockPicker(Widget widget) { return ControlOf(SettingId::Clock, widget); }

}  // namespace

// One name per control, in DeviceControls() order.
std::vector<const char*> TFormSetting::DeviceControlNames()
{
    std::vector<const char*> names;
    for (const Control* c : DeviceControls())
        names.push_back(c->objectName);
    return names;
}

// The window flags give a title bar whose only button is the close button.
TFormSetting::TFormSetting(FormOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      errorReporter_(std::move(options.errorReporter)),
      manualTimers_(options.manualTimers)
{
    // Given settings win over the user's stored ones; their problems are logged only after the
    // event log exists.
    const LoadedSettings loaded = options.settings ? *options.settings : ReadAppSettings();
    settings_ = loaded.values;

    // 1. The form description.
    buildForm();
    // The event log writes into eventLogList, so buildForm must have run first.
    eventLog_ = std::make_unique<EventLog>(eventLogList, options.eventLogPath);
    connectHandlers();
    installKeyFilters();
    // Slots 1 to 3 match armDeferred's tags, and slot 0 stays empty; the erase step reports
    // opComplete once its request has gone out.
    deferredOps_[1] = [this](std::function<void(int)> done) { ReadWiFiSettings(std::move(done)); };
    deferredOps_[2] = [this](std::function<void(int)> done) { ReadLogSettings(std::move(done)); };
    deferredOps_[3] = [this](std::function<void(int)> done) {
        EraseLogMemory([done = std::move(done)] { done(opComplete); });
    };

    // The worker takes the transport over, so options.transport is empty from here on.
    worker_ = std::make_unique<DeviceWorker>(std::move(options.transport));
    worker_->setErrorHandler([this](const QString& message) { reportError(message); });
    worker_->setGuards(settings_.writeOpenGuard, settings_.writeCloseGuard);
    // If the trace file cannot be opened there is only a warning, and the sink is still installed;
    // the sink's lambda shares ownership of the writer with trace_.
    if (!options.reportTracePath.isEmpty()) {
        trace_ = std::make_shared<limer::ReportTraceWriter>(QFile::encodeName(options.reportTracePath).toStdString());
        if (!trace_->isOpen())
            qWarning("cannot open the report trace file %s", qUtf8Printable(options.reportTracePath));
        worker_->setTraceSink(
            [trace = trace_](limer::TraceDirection d, const limer::Report& r) { trace->record(d, r); });
    }
    // Started before the window shows; showEvent adds an immediate tick on the first show.
    TimerDateTime->start();

    for (const QString& line : loaded.problems)
        LogMessage(line);

    // 2. Only the data logger tab stays.
    for (QWidget* sheet : {wifiPage, generalPage, temperaturePage, humidityPage, pressurePage})
        pageTabs->setTabVisible(pageTabs->indexOf(sheet), false);
    pageTabs->setCurrentWidget(loggerPage);

    // 3. Factory defaults.
    factoryDefaults_.LoadFactoryDefaults();

    // 4. The HID library; its failure lines go to the log.
    for (const std::string& line : worker_->loadHidLibrary(timings::kLibraryLoadLimit))
        LogMessage(QString::fromStdString(line));

    // 5. No instrument yet.
    DisableDeviceControls();

    // 6. The first look for the instrument comes after 100 ms.
    Timer1->start();

    // 7. The pages' defaults.
    guarded([this] {
        // These run inside one guarded call, so an exception from one fill skips the fills after
        // it but not the rest of the constructor.
        FillTempDefaults();
        FillHumiDefaults();
        FillPressDefaults();
        FillLogDefaults();
        FillWiFiDefaults();
    });

    // Runs last, once the form and the worker exist.
    FormCreate();
}

// The explicit reset runs before any member is destroyed; otherwise eventLog_, declared later,
// would go before the worker.
TFormSetting::~TFormSetting()
{
    // Device I/O ends before the controls go.
    worker_.reset();
}

void TFormSetting::FormCreate()
{
    // Parented to the window, so Qt deletes it; hotKey_ is null only until here.
    hotKey_ = new ServiceHotKey(settings_.serviceHotKeyLetter, this);
    connect(hotKey_, &ServiceHotKey::activated, this, &TFormSetting::ServiceHotKeyActivated);
    hotKey_->registerKey();

    // The busy panel covers the whole client area.
    busyPanel->setGeometry(rect());
    placeSpinner();
}

void TFormSetting::connectHandlers()
{
    using Handler = void (TFormSetting::*)();
    // Each button's click handler, as a pointer to a member function.
    const std::pair<ButtonId, Handler> buttons[] = {
        {ButtonId::TempOffsetRead, &TFormSetting::ButtonTempOffsetReadClick},
        {ButtonId::TempOffsetWrite, &TFormSetting::ButtonTempOffsetWriteClick},
        {ButtonId::TempSlopeRead, &TFormSetting::ButtonTempSlopeReadClick},
        {ButtonId::TempSlopeWrite, &TFormSetting::ButtonTempSlopeWriteClick},
        {ButtonId::TempReadAll, &TFormSetting::ButtonTempReadAllClick},
        {ButtonId::TempWriteAll, &TFormSetting::ButtonTempWriteAllClick},
        {ButtonId::TempDefault, &TFormSetting::ButtonTempDefaultClick},
        {ButtonId::HumiOffsetRead, &TFormSetting::ButtonHumiOffsetReadClick},
        {ButtonId::HumiOffsetWrite, &TFormSetting::ButtonHumiOffsetWriteClick},
        {ButtonId::HumiSlopeRead, &TFormSetting::ButtonHumiSlopeReadClick},
        {ButtonId::HumiSlopeWrite, &TFormSetting::ButtonHumiSlopeWriteClick},
        {ButtonId::HumiReadAll, &TFormSetting::ButtonHumiReadAllClick},
        {ButtonId::HumiWriteAll, &TFormSetting::ButtonHumiWriteAllClick},
        {ButtonId::HumiDefault, &TFormSetting::ButtonHumiDefaultClick},
        {ButtonId::PressOffsetRead, &TFormSetting::ButtonPressOffsetReadClick},
        {ButtonId::PressOffsetWrite, &TFormSetting::ButtonPressOffsetWriteClick},
        {ButtonId::PressSlopeRead, &TFormSetting::ButtonPressSlopeReadClick},
        {ButtonId::PressSlopeWrite, &TFormSetting::ButtonPressSlopeWriteClick},
        {ButtonId::DeviceNumberRead, &TFormSetting::ButtonDeviceNumberReadClick},
        {ButtonId::DeviceNumberWrite, &TFormSetting::ButtonDeviceNumberWriteClick},
        {ButtonId::DeviceInit, &TFormSetting::ButtonDeviceInitClick},
        {ButtonId::NumRecord, &TFormSetting::ButtonNumRecordClick},
        {ButtonId::LogDefault, &TFormSetting::ButtonLogDefaultClick},
        {ButtonId::LogWriteAll, &TFormSetting::ButtonLogWriteAllClick},
        {ButtonId::LogReadAll, &TFormSetting::ButtonLogReadAllClick},
        {ButtonId::LogMemErase, &TFormSetting::ButtonLogMemEraseClick},
        {ButtonId::WiFiDefault, &TFormSetting::ButtonWiFiDefaultClick},
        {ButtonId::WiFiReadAll, &TFormSetting::ButtonWiFiReadAllClick},
        {ButtonId::WiFiWriteAll, &TFormSetting::ButtonWiFiWriteAllClick},
    };
    // One filter, owned by the window, is shared by all the buttons.
    auto* enter = new EnterPressesButton(this);
    for (const auto& [id, handler] : buttons) {
        auto* button = widget<QPushButton>(id);
        button->installEventFilter(enter);
        // Each click goes through guarded, so an exception from a handler becomes an error box and
        // is not thrown on into Qt's event loop.
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler] { guarded([this, handler] { (this->*handler)(); }); });
    }

    auto* time = widget<QTimeEdit>(ClockPicker(Widget::TimePicker));
    auto* date = widget<QDateEdit>(ClockPicker(Widget::DatePicker));
    // These signals also fire on setTime/setDate from code, which is why showClock blocks them:
    // only the operator's edits stop the following.
    connect(time, &QTimeEdit::timeChanged, this, [this] { guarded([this] { TimePickerRTCChange(); }); });
    connect(date, &QDateEdit::dateChanged, this, [this] { guarded([this] { DatePickerRTCChange(); }); });
    // Clicks on a picker reach its inner line edit as often as the picker.
    for (QWidget* picker : {static_cast<QWidget*>(time), static_cast<QWidget*>(date)}) {
        picker->installEventFilter(this);
        if (auto* inner = picker->findChild<QLineEdit*>())
            inner->installEventFilter(this);
    }

    // With manual timers the timers are still created and started, but their ticks call nothing.
    if (!manualTimers_) {
        connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
        connect(TimerLoadGIF, &QTimer::timeout, this, [this] { guarded([this] { TimerLoadGIFTimer(); }); });
        connect(TimerDateTime, &QTimer::timeout, this, [this] { guarded([this] { TimerDateTimeTimer(); }); });
    }
}

void TFormSetting::installKeyFilters()
{
    // Only controls with a key filter get one.
    for (const Control* control : DeviceControls()) {
        if (control->filter == KeyFilter::None)
            continue;
        // The separator is passed as a callable, so the filter asks the locale at each key, not
        // only at install time.
        new NumericKeyFilter(widget<QLineEdit>(*control), control->filter, [this] { return decimalSeparator(); });
    }
}

bool TFormSetting::eventFilter(QObject* watched, QEvent* event)
{
    // A new font on the event log changes its line height, so the font is refitted to
    // kEventLogLines rows.
    if (event->type() == QEvent::FontChange && watched == eventLogList) {
        fitEventLogRows();
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A part is the picker itself or a QLineEdit whose direct parent is the picker.
        auto isPart = [watched](QWidget* picker) {
            return watched == picker || (watched->parent() == picker && qobject_cast<QLineEdit*>(watched));
        };
        if (isPart(widget<QWidget>(ClockPicker(Widget::TimePicker))))
            guarded([this] { TimePickerRTCClick(); });
        else if (isPart(widget<QWidget>(ClockPicker(Widget::DatePicker))))
            guarded([this] { DatePickerRTCClick(); });
    }
    // The base filter's answer is returned, so a press seen here still reaches the picker.
    return QWidget::eventFilter(watched, event);
}

char32_t TFormSetting::decimalSeparator() const
{
    // The locale's decimal point is a string; its first code point is used, and '.' if it is
    // empty.
    const QList<uint> point = QLocale::system().decimalPoint().toUcs4();
    return point.isEmpty() ? U'.' : static_cast<char32_t>(point.front());
}

// ---- Event log ----------------------------------------------------------

void TFormSetting::LogMessage(const QString& message) { eventLog_->log(message); }

void TFormSetting::addLogLineDirect(const QString& line) { eventLog_->addDirect(line); }

// ---- Operations ---------------------------------------------------------

void TFormSetting::runOperation(Operation op, AfterOperation after)
{
    // The job runs on the worker thread; the continuation it returns runs back on the window's
    // thread.
    worker_->execute([this, op = std::move(op), after = std::move(after)](
                         limer::DeviceLink& link, limer::Discovery&) -> DeviceWorker::UiContinuation {
        limer::pages::OpResult result;
        link.beginOperation();
        try {
            result = op(link);
        } catch (const std::exception& e) {
            // A throwing operation drops any partial result; a non-std exception still sets
            // errorBox, with an empty message, so an error box appears.
            result = {};
            result.errorBox = e.what();
        } catch (...) {
            result = {};
            result.errorBox = std::string();
        }
        // after is copied into the continuation, so the result is applied before after sees it.
        return [this, result = std::move(result), after] {
            applyResult(result);
            if (after)
                guarded([&] { after(result); });
        };
    });
}

// Order: field values first, then log lines, then the error box.
void TFormSetting::applyResult(const limer::pages::OpResult& result)
{
    const char32_t separator = decimalSeparator();
    for (const limer::pages::SettingUpdate& update : result.updates) {
        const Control& control = ControlOf(update.setting);
        // False means the control's widget cannot show this kind of value; the update is skipped
        // with a warning.
        if (!ShowSettingValue(control, widget<QWidget>(control), update.value, separator))
            qWarning("no field %s for this kind of value", control.objectName);
    }
    for (const limer::pages::LogLine& line : result.log) {
        const QString text = QString::fromStdString(line.text);
        // Stamped lines get the time prefix and selection; the others are appended as they are.
        if (line.stamped)
            LogMessage(text);
        else
            addLogLineDirect(text);
    }
    if (result.errorBox)
        reportError(QString::fromStdString(*result.errorBox));
}

// One pass over the page's controls; each adds its value to the map by setting, read with the
// current separator.
limer::pages::SettingValues TFormSetting::pageValues(limer::pages::Page page) const
{
    const char32_t separator = decimalSeparator();
    limer::pages::SettingValues values;
    for (const Control& control : PageControls(page))
        TakeSettingValue(control, widget<QWidget>(control), values, separator);
    return values;
}

// An installed reporter replaces the message box entirely.
void TFormSetting::reportError(const QString& message)
{
    if (errorReporter_) {
        errorReporter_(message);
        return;
    }
    // Trimmed because the window title begins with a space.
    QMessageBox::critical(this, windowTitle().trimmed(), message);
}

void TFormSetting::setErrorReporter(std::function<void(const QString&)> reporter)
{
    errorReporter_ = std::move(reporter);
}

// Nothing leaves: a non-std exception is reported with an empty message.
void TFormSetting::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QString());
    }
}

bool TFormSetting::waitForIdle(int timeoutMs) { return worker_->waitForIdle(timeoutMs); }

// ---- Connection supervision -----------------------------------------------

void TFormSetting::Timer1Timer()
{
    // The first tick comes after kFirstDiscovery, and later ones every kDiscoveryInterval. The
    // timer stays stopped while a discovery is under way, so no second one starts.
    Timer1->setInterval(timings::kDiscoveryInterval);
    Timer1->stop();
    worker_->findDevice([this](const limer::DiscoveryResult& result) {
        // The timer restarts even if onDiscovery throws, since guarded catches the exception.
        guarded([&] { onDiscovery(result); });
        Timer1->start();
    });
}

void TFormSetting::onDiscovery(const limer::DiscoveryResult& result)
{
    // Supervision turns the discovery result into log lines and, at most, one Found or Lost
    // change.
    const Supervision::Step step = supervision_.onDiscovery(result);
    for (const std::string& line : step.log)
        LogMessage(QString::fromStdString(line));
    if (step.change == Supervision::Change::Found) {
        EnableDeviceControls();
        // The Wi-Fi tab is shown only if the found series has what the Wi-Fi page needs; Lost does
        // not hide it again.
        pageTabs->setTabVisible(
            pageTabs->indexOf(wifiPage),
            limer::HasAbility(supervision_.series(), limer::pages::PageNeeds(limer::pages::Page::WiFi)));
    } else if (step.change == Supervision::Change::Lost) {
        DisableDeviceControls();
    }
}

void TFormSetting::EnableDeviceControls()
{
    // A control whose setting needs what this instrument lacks stays off.
    for (const Control* control : DeviceControls()) {
        // A control not keyed by a setting, such as a button, is always enabled; a setting's
        // control needs the series to have the setting's ability.
        const auto* setting = std::get_if<SettingId>(&control->key);
        if (!setting || limer::HasAbility(supervision_.series(), limer::pages::SettingOf(*setting).needs))
            widget<QWidget>(*control)->setEnabled(true);
    }
}

void TFormSetting::DisableDeviceControls()
{
    // Every control, buttons included, whatever the series.
    for (QWidget* w : controls_)
        w->setEnabled(false);
}

// ---- Busy indicator and deferred operations -------------------------------

void TFormSetting::armDeferred(int tag)
{
    // The controls are off before the busy state is armed, so no click can start a second
    // operation meanwhile.
    DisableDeviceControls();
    placeSpinner();
    busyPanel->setGeometry(rect());
    busyPanel->raise();
    busyPanel->show();
    TimerLoadGIF->start();
    busyState_.arm(tag);
}

void TFormSetting::setDeferredOperation(int tag, DeferredOperation op)
{
    // Tags from 1 to the erase tag are accepted; any other is ignored.
    if (tag >= 1 && tag <= BusyState::kEraseTag)
        deferredOps_[static_cast<std::size_t>(tag)] = std::move(op);
}

void TFormSetting::TimerLoadGIFTimer()
{
    const BusyState::Tick tick = busyState_.tick();
    switch (tick.kind) {
    case BusyState::Tick::Kind::Nothing:
        return;
    case BusyState::Tick::Kind::RunOperation:
        // No tick enters a running operation: the timer waits for it.
        TimerLoadGIF->stop();
        // A completion whose token BusyState no longer accepts is dropped. A code other than
        // opComplete restarts the ticks, so the operation runs again at a later tick.
        deferredOps_[static_cast<std::size_t>(tick.tag)]([this, token = tick.token](int code) {
            if (!busyState_.takeCompletion(token))
                return;
            if (code == opComplete)
                completeDeferred();
            else
                TimerLoadGIF->start();
        });
        return;
    case BusyState::Tick::Kind::RunErase:
        // The erase goes to the device worker and the ticks keep their
        // schedule: the busy state ends at the third tick, 15 s after the
        // click, however long the exchange takes.
        deferredOps_[BusyState::kEraseTag]([](int) {});
        return;
    case BusyState::Tick::Kind::Complete:
        completeDeferred();
        return;
    }
}

void TFormSetting::completeDeferred()
{
    // Supervision may have seen the instrument go while the operation ran;
    // then the controls wait for it to find one again.
    if (supervision_.connected())
        EnableDeviceControls();
    // The panel is hidden before the busy state is cleared.
    busyPanel->hide();
    TimerLoadGIF->stop();
    busyState_.complete();
}

// Computed from the frame's size and the spinner's own size.
void TFormSetting::placeSpinner() { busySpinner->move(SpinnerPosition(frameGeometry().size(), busySpinner->size())); }

// ---- Service pages --------------------------------------------------------

void TFormSetting::ServiceHotKeyActivated()
{
    // The General tab's visibility stands for all four service tabs, so a press flips them
    // together.
    setServicePagesVisible(!pageTabs->isTabVisible(pageTabs->indexOf(generalPage)));
}

void TFormSetting::setServicePagesVisible(bool visible)
{
    for (QWidget* sheet : {generalPage, temperaturePage, humidityPage, pressurePage})
        pageTabs->setTabVisible(pageTabs->indexOf(sheet), visible);
}

// ---- Window -----------------------------------------------------------------

void TFormSetting::showEvent(QShowEvent* event)
{
    // Centring and the first clock tick happen only on the first show; resizing the panel and
    // placing the spinner happen on every show.
    QWidget::showEvent(event);
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen())
            move(CentredTopLeft(s->availableGeometry(), frameGeometry().size()));
        // The clock pickers show the computer's clock from the first sight
        // on, not only from the following's first tick.
        if (TimerDateTime->isActive())
            guarded([this] { TimerDateTimeTimer(); });
    }
    busyPanel->setGeometry(rect());
    placeSpinner();
}

// Example: area 1920x1040 at (0,0) and outer 656x440 give (632, 300); with outer 1000x700 on an
// 800x600 area both offsets clamp to 0, so the corner sits at the area's origin.
QPoint CentredTopLeft(const QRect& area, const QSize& outer)
{
    return {area.x() + std::max(0, (area.width() - outer.width()) / 2),
            area.y() + std::max(0, (area.height() - outer.height()) / 2)};
}

void TFormSetting::closeEvent(QCloseEvent* event)
{
    // Null only if the window closes before FormCreate has run.
    if (hotKey_)
        hotKey_->unregisterKey();
    QWidget::closeEvent(event);
}
