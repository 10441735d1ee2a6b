#include "app/form_setting.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <exception>
#include <variant>

#include "app/address_edit.h"
#include "app/busy_spinner.h"
#include "app/device_worker.h"
#include "device/report_trace.h"
#include "app/service_hot_key.h"
#include "device/discovery.h"
#include "device/series.h"
#include "pages/numeric.h"

namespace {

constexpr int kEraseTickRun = 1;
constexpr int kEraseTickDone = 3;

constexpr std::array<const char*, 4> kCriticalLevelEdits = {"EditTLimitMin", "EditTLimitMax", "EditRHLimitMin",
                                                            "EditRHLimitMax"};

// What a key press types, as the key-press filters see it: the character,
// Ctrl+letter as its control code (so Ctrl+V is judged, and refused, like any
// other key), 0 for keys that type nothing (arrows, Delete, Tab, modifiers).
char32_t TypedCharacter(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return 0;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return static_cast<char32_t>(event->key() - Qt::Key_A + 1);
    const QList<uint> text = event->text().toUcs4();
    return text.isEmpty() ? 0 : static_cast<char32_t>(text.front());
}

}  // namespace

QString TimeFormatWithoutZone(const QString& format)
{
    // Drop every unquoted 't' run (the zone) with the blanks before it.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (!quoted && c == QLatin1Char('t')) {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t'))
                ++i;
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

const std::array<const char*, TFormSetting::kDeviceControlCount>& TFormSetting::DeviceControlNames()
{
    static const std::array<const char*, kDeviceControlCount> names = {
        // General
        "ButtonNumRecord", "ButtonDeviceNumberRead", "ButtonDeviceNumberWrite", "ButtonDeviceInit",
        // Temperature
        "ButtonTempOffsetRead", "ButtonTempOffsetWrite", "ButtonTempSlopeRead", "ButtonTempSlopeWrite",
        "ButtonTempReadAll", "ButtonTempWriteAll", "ButtonTempDefault",
        // General
        "EditDeviceNumber",
        // Temperature
        "EditTempOffset", "EditTempSlope", "EditTempCoeffA1", "EditTempCoeffB1", "EditTempCoeffC1",
        "EditTempCoeffAlfa1",
        // Humidity
        "EditHumiOffset", "EditHumiSlope", "EditHumiCoeffA1", "EditHumiCoeffB1", "EditHumiCoeffC1",
        "EditHumiCoeffAlfa1", "EditHumiCoeffA2", "EditHumiCoeffB2", "EditHumiCoeffC2", "EditHumiCoeffAlfa2",
        "ButtonHumiOffsetRead", "ButtonHumiOffsetWrite", "ButtonHumiSlopeRead", "ButtonHumiSlopeWrite",
        "ButtonHumiDefault", "ButtonHumiReadAll", "ButtonHumiWriteAll",
        // Pressure
        "EditPressOffset", "EditPressSlope", "ButtonPressOffsetRead", "ButtonPressOffsetWrite",
        "ButtonPressSlopeRead", "ButtonPressSlopeWrite",
        // Data logger
        "ComboBoxLogInterval", "EditTLimitMin", "EditTLimitMax", "EditRHLimitMin", "EditRHLimitMax",
        "TimePickerRTC", "DatePickerRTC", "ButtonLogDefault", "ButtonLogMemErase", "ButtonLogReadAll",
        "ButtonLogWriteAll",
        // Wi-Fi
        "EditNetName", "EditPassw", "MaskEditIPAddr", "MaskEditMask", "MaskEditGateway", "EditPort",
        "EditDeviceName", "ComboBoxWiFiInterval", "ButtonWiFiDefault", "ButtonWiFiReadAll", "ButtonWiFiWriteAll",
        // Data logger
        "CheckBoxTemperatureLog", "CheckBoxHumidityLog", "CheckBoxPressureLog",
    };
    return names;
}

TFormSetting::TFormSetting(FormOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      errorReporter_(std::move(options.errorReporter)),
      manualTimers_(options.manualTimers)
{
    const LoadedSettings loaded = options.settings ? *options.settings : ReadAppSettings();
    settings_ = loaded.values;
    if (!options.eventLogPath.isEmpty()) {
        eventLogFile_ = std::make_unique<QFile>(options.eventLogPath);
        if (!eventLogFile_->open(QIODevice::WriteOnly | QIODevice::Append))
            qWarning("cannot open the event log file %s", qUtf8Printable(options.eventLogPath));
    }

    // 1. The form description.
    buildForm();
    for (const char* name : DeviceControlNames()) {
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(name));
        Q_ASSERT_X(w, "TFormSetting", name);
        deviceControls_.push_back(w);
    }
    for (const char* name : kCriticalLevelEdits)
        criticalLevelEdits_.push_back(findChild<QWidget*>(QString::fromLatin1(name)));
    connectHandlers();
    installKeyFilters();
    deferredOps_[1] = [this](std::function<void(int)> done) { ReadWiFiSettings(std::move(done)); };
    deferredOps_[2] = [this](std::function<void(int)> done) { ReadLogSettings(std::move(done)); };
    deferredOps_[3] = [this](std::function<void(int)> done) {
        EraseLogMemory([done = std::move(done)] { done(opComplete); });
    };

    worker_ = std::make_unique<DeviceWorker>(std::move(options.transport));
    worker_->setErrorHandler([this](const QString& message) { reportError(message); });
    worker_->setGuards(settings_.writeOpenGuard, settings_.writeCloseGuard);
    if (!options.reportTracePath.isEmpty()) {
        trace_ = std::make_shared<limer::ReportTraceWriter>(QFile::encodeName(options.reportTracePath).toStdString());
        if (!trace_->isOpen())
            qWarning("cannot open the report trace file %s", qUtf8Printable(options.reportTracePath));
        worker_->setTraceSink([trace = trace_](limer::TraceDirection d, const limer::Report& r) { trace->record(d, r); });
    }
    TimerDateTime->start();

    for (const QString& line : loaded.problems)
        LogMessage(line);

    // 2. Only the data logger tab stays.
    for (QWidget* sheet : {TabSheet2, TabSheet3, TabSheet4, TabSheet5, TabSheet6})
        PageControl->setTabVisible(PageControl->indexOf(sheet), false);
    PageControl->setCurrentWidget(TabSheet1);

    // 3. Factory defaults.
    factoryDefaults_.LoadFactoryDefaults();

    // 4. The HID library; its failure lines go to the log.
    for (const std::string& line : worker_->loadHidLibrary())
        LogMessage(QString::fromStdString(line));

    // 5. No instrument yet.
    DisableDeviceControls();

    // 6. The first look for the instrument comes after 100 ms.
    Timer1->start();

    // 7. The pages' defaults.
    guarded([this] {
        FillTempDefaults();
        FillHumiDefaults();
        FillPressDefaults();
        FillLogDefaults();
        FillWiFiDefaults();
    });

    FormCreate();
}

TFormSetting::~TFormSetting()
{
    // Device I/O ends before the controls go.
    worker_.reset();
}

void TFormSetting::FormCreate()
{
    hotKey_ = new ServiceHotKey(settings_.serviceHotKeyLetter, this);
    connect(hotKey_, &ServiceHotKey::activated, this, &TFormSetting::ServiceHotKeyActivated);
    hotKey_->registerKey();

    PanelLoadGIF->setGeometry(rect());
    placeSpinner();
}

void TFormSetting::connectHandlers()
{
    using Handler = void (TFormSetting::*)();
    const std::pair<QPushButton* TFormSetting::*, Handler> buttons[] = {
        {&TFormSetting::ButtonTempOffsetRead, &TFormSetting::ButtonTempOffsetReadClick},
        {&TFormSetting::ButtonTempOffsetWrite, &TFormSetting::ButtonTempOffsetWriteClick},
        {&TFormSetting::ButtonTempSlopeRead, &TFormSetting::ButtonTempSlopeReadClick},
        {&TFormSetting::ButtonTempSlopeWrite, &TFormSetting::ButtonTempSlopeWriteClick},
        {&TFormSetting::ButtonTempReadAll, &TFormSetting::ButtonTempReadAllClick},
        {&TFormSetting::ButtonTempWriteAll, &TFormSetting::ButtonTempWriteAllClick},
        {&TFormSetting::ButtonTempDefault, &TFormSetting::ButtonTempDefaultClick},
        {&TFormSetting::ButtonHumiOffsetRead, &TFormSetting::ButtonHumiOffsetReadClick},
        {&TFormSetting::ButtonHumiOffsetWrite, &TFormSetting::ButtonHumiOffsetWriteClick},
        {&TFormSetting::ButtonHumiSlopeRead, &TFormSetting::ButtonHumiSlopeReadClick},
        {&TFormSetting::ButtonHumiSlopeWrite, &TFormSetting::ButtonHumiSlopeWriteClick},
        {&TFormSetting::ButtonHumiReadAll, &TFormSetting::ButtonHumiReadAllClick},
        {&TFormSetting::ButtonHumiWriteAll, &TFormSetting::ButtonHumiWriteAllClick},
        {&TFormSetting::ButtonHumiDefault, &TFormSetting::ButtonHumiDefaultClick},
        {&TFormSetting::ButtonPressOffsetRead, &TFormSetting::ButtonPressOffsetReadClick},
        {&TFormSetting::ButtonPressOffsetWrite, &TFormSetting::ButtonPressOffsetWriteClick},
        {&TFormSetting::ButtonPressSlopeRead, &TFormSetting::ButtonPressSlopeReadClick},
        {&TFormSetting::ButtonPressSlopeWrite, &TFormSetting::ButtonPressSlopeWriteClick},
        {&TFormSetting::ButtonDeviceNumberRead, &TFormSetting::ButtonDeviceNumberReadClick},
        {&TFormSetting::ButtonDeviceNumberWrite, &TFormSetting::ButtonDeviceNumberWriteClick},
        {&TFormSetting::ButtonDeviceInit, &TFormSetting::ButtonDeviceInitClick},
        {&TFormSetting::ButtonNumRecord, &TFormSetting::ButtonNumRecordClick},
        {&TFormSetting::ButtonLogDefault, &TFormSetting::ButtonLogDefaultClick},
        {&TFormSetting::ButtonLogWriteAll, &TFormSetting::ButtonLogWriteAllClick},
        {&TFormSetting::ButtonLogReadAll, &TFormSetting::ButtonLogReadAllClick},
        {&TFormSetting::ButtonLogMemErase, &TFormSetting::ButtonLogMemEraseClick},
        {&TFormSetting::ButtonWiFiDefault, &TFormSetting::ButtonWiFiDefaultClick},
        {&TFormSetting::ButtonWiFiReadAll, &TFormSetting::ButtonWiFiReadAllClick},
        {&TFormSetting::ButtonWiFiWriteAll, &TFormSetting::ButtonWiFiWriteAllClick},
    };
    for (const auto& [button, handler] : buttons) {
        connect(this->*button, &QPushButton::clicked, this, [this, handler = handler] {
            guarded([this, handler] { (this->*handler)(); });
        });
    }

    connect(TimePickerRTC, &QTimeEdit::timeChanged, this, [this] { guarded([this] { TimePickerRTCChange(); }); });
    connect(DatePickerRTC, &QDateEdit::dateChanged, this, [this] { guarded([this] { DatePickerRTCChange(); }); });
    // Clicks on a picker reach its inner line edit as often as the picker.
    for (QWidget* picker : {static_cast<QWidget*>(TimePickerRTC), static_cast<QWidget*>(DatePickerRTC)}) {
        picker->installEventFilter(this);
        if (auto* inner = picker->findChild<QLineEdit*>())
            inner->installEventFilter(this);
    }

    if (!manualTimers_) {
        connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
        connect(TimerLoadGIF, &QTimer::timeout, this, [this] { guarded([this] { TimerLoadGIFTimer(); }); });
        connect(TimerDateTime, &QTimer::timeout, this, [this] { guarded([this] { TimerDateTimeTimer(); }); });
    }
}

void TFormSetting::installKeyFilters()
{
    const std::pair<QLineEdit* TFormSetting::*, KeyFilter> table[] = {
        {&TFormSetting::EditDeviceNumber, KeyFilter::Digit},
        {&TFormSetting::EditTempOffset, KeyFilter::SignedFloat},
        {&TFormSetting::EditTempSlope, KeyFilter::UnsignedFloat},
        {&TFormSetting::EditTempCoeffA1, KeyFilter::SignedFloat},
        {&TFormSetting::EditTempCoeffB1, KeyFilter::SignedFloat},
        {&TFormSetting::EditTempCoeffC1, KeyFilter::Digit},
        {&TFormSetting::EditTempCoeffAlfa1, KeyFilter::Digit},
        {&TFormSetting::EditHumiOffset, KeyFilter::SignedFloat},
        {&TFormSetting::EditHumiSlope, KeyFilter::UnsignedFloat},
        {&TFormSetting::EditHumiCoeffA1, KeyFilter::SignedFloat},
        {&TFormSetting::EditHumiCoeffB1, KeyFilter::SignedFloat},
        {&TFormSetting::EditHumiCoeffC1, KeyFilter::Digit},
        {&TFormSetting::EditHumiCoeffAlfa1, KeyFilter::Digit},
        {&TFormSetting::EditPressOffset, KeyFilter::SignedFloat},
        {&TFormSetting::EditPressSlope, KeyFilter::UnsignedFloat},
        {&TFormSetting::EditTLimitMin, KeyFilter::SignedFloat},
        {&TFormSetting::EditTLimitMax, KeyFilter::SignedFloat},
        {&TFormSetting::EditRHLimitMin, KeyFilter::UnsignedFloat},
        {&TFormSetting::EditRHLimitMax, KeyFilter::UnsignedFloat},
    };
    for (const auto& [edit, filter] : table) {
        keyFilters_.emplace_back(this->*edit, filter);
        (this->*edit)->installEventFilter(this);
    }
}

bool TFormSetting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        for (const auto& [edit, filter] : keyFilters_) {
            if (edit == watched)
                return filterKey(edit, filter, static_cast<QKeyEvent*>(event));
        }
    } else if (event->type() == QEvent::MouseButtonPress) {
        auto isPart = [watched](QWidget* picker) {
            return watched == picker || (watched->parent() == picker && qobject_cast<QLineEdit*>(watched));
        };
        if (isPart(TimePickerRTC))
            guarded([this] { TimePickerRTCClick(); });
        else if (isPart(DatePickerRTC))
            guarded([this] { DatePickerRTCClick(); });
    }
    return QWidget::eventFilter(watched, event);
}

bool TFormSetting::filterKey(QLineEdit* edit, KeyFilter filter, QKeyEvent* event)
{
    const char32_t key = TypedCharacter(event);
    if (key == 0)
        return false;  // not a typed character: editing keys pass
    const char32_t separator = decimalSeparator();
    const std::string text = edit->text().toStdString();
    char32_t accepted = 0;
    switch (filter) {
    case KeyFilter::SignedFloat:
        accepted = limer::pages::SignedFloatKeyPress(key, text, separator);
        break;
    case KeyFilter::UnsignedFloat:
        accepted = limer::pages::UnsignedFloatKeyPress(key, text, separator);
        break;
    case KeyFilter::Digit:
        accepted = limer::pages::DigitKeyPress(key);
        break;
    }
    if (accepted == 0)
        return true;  // discarded
    if (accepted == key)
        return false;  // the edit handles it as typed
    edit->insert(QString::fromUcs4(&accepted, 1));
    return true;
}

char32_t TFormSetting::decimalSeparator() const
{
    const QList<uint> point = QLocale::system().decimalPoint().toUcs4();
    return point.isEmpty() ? U'.' : static_cast<char32_t>(point.front());
}

// ---- Event log ----------------------------------------------------------

void TFormSetting::LogMessage(const QString& message)
{
    const QLocale locale = QLocale::system();
    const QString time = locale.toString(QTime::currentTime(), TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
    const QString line = time + QStringLiteral(" -> ") + message;
    ListBox1->addItem(line);
    const int row = ListBox1->count() - 1;
    ListBox1->setCurrentRow(row);
    ListBox1->scrollToItem(ListBox1->item(row));
    appendEventLogFile(line);
}

void TFormSetting::addLogLineDirect(const QString& line)
{
    ListBox1->addItem(line);
    appendEventLogFile(line);
}

void TFormSetting::appendEventLogFile(const QString& line)
{
    if (!eventLogFile_ || !eventLogFile_->isOpen())
        return;
    eventLogFile_->write(line.toUtf8() + '\n');
    eventLogFile_->flush();
}

// ---- Operations ---------------------------------------------------------

void TFormSetting::runOperation(Operation op, AfterOperation after)
{
    worker_->execute([this, op = std::move(op), after = std::move(after)](limer::DeviceLink& link,
                                                                          limer::Discovery&) -> DeviceWorker::UiContinuation {
        limer::pages::OpResult result;
        link.beginOperation();
        try {
            result = op(link);
        } catch (const std::exception& e) {
            result = {};
            result.errorBox = e.what();
        } catch (...) {
            result = {};
            result.errorBox = std::string();
        }
        return [this, result = std::move(result), after] {
            applyResult(result);
            if (after)
                guarded([&] { after(result); });
        };
    });
}

void TFormSetting::applyResult(const limer::pages::OpResult& result)
{
    for (const limer::pages::FieldUpdate& field : result.fields) {
        const QString name = QString::fromStdString(field.objectName);
        QWidget* w = findChild<QWidget*>(name);
        bool applied = false;
        if (const auto* text = std::get_if<std::string>(&field.value)) {
            const QString t = QString::fromStdString(*text);
            if (auto* address = qobject_cast<AddressEdit*>(w)) {
                address->setAddressText(t);
                applied = true;
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                edit->setText(t);
                applied = true;
            }
        } else if (const auto* index = std::get_if<int>(&field.value)) {
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                combo->setCurrentIndex(*index);
                applied = true;
            }
        } else if (const auto* checked = std::get_if<bool>(&field.value)) {
            if (auto* box = qobject_cast<QCheckBox*>(w)) {
                box->setChecked(*checked);
                applied = true;
            }
        }
        if (!applied)
            qWarning("no field %s for this kind of value", qUtf8Printable(name));
    }
    for (const limer::pages::LogLine& line : result.log) {
        const QString text = QString::fromStdString(line.text);
        if (line.stamped)
            LogMessage(text);
        else
            addLogLineDirect(text);
    }
    if (result.errorBox)
        reportError(QString::fromStdString(*result.errorBox));
}

void TFormSetting::reportError(const QString& message)
{
    if (errorReporter_) {
        errorReporter_(message);
        return;
    }
    QMessageBox::critical(this, windowTitle().trimmed(), message);
}

void TFormSetting::setErrorReporter(std::function<void(const QString&)> reporter)
{
    errorReporter_ = std::move(reporter);
}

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

bool TFormSetting::waitForIdle(int timeoutMs)
{
    return worker_->waitForIdle(timeoutMs);
}

// ---- Connection supervision -----------------------------------------------

void TFormSetting::Timer1Timer()
{
    Timer1->setInterval(1000);
    Timer1->stop();
    worker_->findDevice([this](const limer::DiscoveryResult& result) {
        guarded([&] { onDiscovery(result); });
        Timer1->start();
    });
}

void TFormSetting::onDiscovery(const limer::DiscoveryResult& result)
{
    for (const std::string& line : result.log)
        LogMessage(QString::fromStdString(line));
    if (result.found)
        deviceSeries_ = result.series;

    if (result.found && !foundReported_) {
        LogMessage(QString::fromStdString(limer::FoundLine(deviceSeries_)));
        foundReported_ = true;
        absentReported_ = false;
        EnableDeviceControls();
        PageControl->setTabVisible(PageControl->indexOf(TabSheet2), deviceSeries_ >= limer::kWiFiSeries);
    }
    if (!result.found && !absentReported_) {
        LogMessage(QString::fromUtf8(limer::kAbsentMessage));
        absentReported_ = true;
        foundReported_ = false;
        DisableDeviceControls();
    }
}

void TFormSetting::EnableDeviceControls()
{
    const bool levels = deviceSeries_ >= limer::kWiFiSeries;
    for (QWidget* w : deviceControls_) {
        const bool critical = std::find(criticalLevelEdits_.begin(), criticalLevelEdits_.end(), w) != criticalLevelEdits_.end();
        if (critical && !levels)
            continue;
        w->setEnabled(true);
    }
}

void TFormSetting::DisableDeviceControls()
{
    for (QWidget* w : deviceControls_)
        w->setEnabled(false);
}

// ---- Busy indicator and deferred operations -------------------------------

void TFormSetting::armDeferred(int tag)
{
    DisableDeviceControls();
    placeSpinner();
    PanelLoadGIF->setGeometry(rect());
    PanelLoadGIF->raise();
    PanelLoadGIF->show();
    TimerLoadGIF->start();
    loadGifTag_ = tag;
    busy_ = true;
    ++busyGeneration_;
}

void TFormSetting::setDeferredOperation(int tag, DeferredOperation op)
{
    if (tag >= 1 && tag <= 3)
        deferredOps_[static_cast<std::size_t>(tag)] = std::move(op);
}

void TFormSetting::TimerLoadGIFTimer()
{
    const int tag = loadGifTag_;
    if (tag < 1 || tag > 3)
        return;
    const std::uint64_t generation = busyGeneration_;
    // The operation's done: only the first call counts, and only for the
    // busy state that started it.
    auto once = std::make_shared<bool>(false);
    auto stillOurs = [this, generation, once] {
        if (*once || !busy_ || generation != busyGeneration_)
            return false;
        *once = true;
        return true;
    };

    if (tag == 1 || tag == 2) {
        // No tick enters a running operation: the timer waits for it.
        TimerLoadGIF->stop();
        deferredOps_[static_cast<std::size_t>(tag)]([this, stillOurs](int code) {
            if (!stillOurs())
                return;
            if (code == opComplete)
                completeDeferred();
            else
                TimerLoadGIF->start();
        });
        return;
    }

    ++eraseTicks_;
    if (eraseTicks_ == kEraseTickRun) {
        TimerLoadGIF->stop();
        deferredOps_[3]([this, stillOurs](int) {
            if (stillOurs())
                TimerLoadGIF->start();
        });
    } else if (eraseTicks_ == kEraseTickDone) {
        completeDeferred();
        eraseTicks_ = 0;
    }
}

void TFormSetting::completeDeferred()
{
    // Supervision may have seen the instrument go while the operation ran;
    // then the controls wait for it to find one again.
    if (foundReported_)
        EnableDeviceControls();
    PanelLoadGIF->hide();
    TimerLoadGIF->stop();
    busy_ = false;
}

void TFormSetting::placeSpinner()
{
    ImageLoadGIF->move(SpinnerPosition(frameGeometry().size(), ImageLoadGIF->size()));
}

// ---- Service pages --------------------------------------------------------

void TFormSetting::ServiceHotKeyActivated()
{
    setServicePagesVisible(!PageControl->isTabVisible(PageControl->indexOf(TabSheet3)));
}

void TFormSetting::setServicePagesVisible(bool visible)
{
    for (QWidget* sheet : {TabSheet3, TabSheet4, TabSheet5, TabSheet6})
        PageControl->setTabVisible(PageControl->indexOf(sheet), visible);
}

// ---- Window -----------------------------------------------------------------

void TFormSetting::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            const QSize outer = frameGeometry().size();
            move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
        }
    }
    PanelLoadGIF->setGeometry(rect());
    placeSpinner();
}

void TFormSetting::closeEvent(QCloseEvent* event)
{
    if (hotKey_)
        hotKey_->unregisterKey();
    QWidget::closeEvent(event);
}
