// The window at start, connection supervision, the service pages and the
// event log.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <map>
#include <set>

#include "app/address_edit.h"
#include "app/event_log.h"
#include "app/field_presentation.h"
#include "app/service_hot_key.h"
#include "app_fixture.h"

namespace {

// The discovery line the log shows when no instrument is connected.
const QString kAbsent = QStringLiteral("Подключенных приборов ЛИМЕР не обнаружено");
// The discovery line for a found instrument, with its series number inserted; the plug cases below
// expect Found(24) for serial 18000001 and Found(23) for 17000001.
QString Found(int series) { return QStringLiteral("Обнаружен подключенный прибор ЛИМЕР %1-й серии").arg(series); }

// The four critical-level fields. Unlike the other device controls, they are enabled only for the
// series in which levelsAndWiFi is true, so the checks below can leave them out or count them on
// their own.
const std::set<QString> kCriticalLevels = {QStringLiteral("EditTLimitMin"), QStringLiteral("EditTLimitMax"),
                                           QStringLiteral("EditRHLimitMin"), QStringLiteral("EditRHLimitMax")};

class ShellWindow : public AppFixture {
protected:
    // Set failHidLibrary_ before startWindow so that transport initialisation fails, as the HID
    // library test below does.
    void configure(WindowOptions&) override { transport_->setInitialiseFails(failHidLibrary_); }
    bool failHidLibrary_ = false;
    // Counts the tabs the bar reports as visible.
    int visibleTabs() const
    {
        int n = 0;
        for (int i = 0; i < tabs()->count(); ++i)
            n += tabs()->isTabVisible(i) ? 1 : 0;
        return n;
    }
    // Names of the device controls whose enabled state is not `enabled`.
    QStringList controlsNot(bool enabled, bool exceptCriticalLevels = false) const
    {
        QStringList out;
        // Walks deviceControls().all() in its order and collects the names of mismatched controls,
        // so a failure lists the offending widgets instead of printing a bare count.
        for (QWidget* w : window_->deviceControls().all()) {
            if (exceptCriticalLevels && kCriticalLevels.count(w->objectName()))
                continue;
            if (w->isEnabled() != enabled)
                out << w->objectName();
        }
        return out;
    }
    QStringList criticalLevelsEnabled() const
    {
        QStringList out;
        // kCriticalLevels is a std::set, so the names come out sorted and the callers compare only
        // the size.
        for (const QString& name : kCriticalLevels)
            if (window_->findChild<QWidget*>(name)->isEnabled())
                out << name;
        return out;
    }
};

TEST_F(ShellWindow, StartsWithOneTabAllDeviceControlsOffAndAnEmptyLog)
{
    // An instrument is already present, yet nothing may be enabled yet: discovery first runs on a
    // tick.
    startWindow(U"18000001");
    EXPECT_EQ(window_->windowTitle(), QStringLiteral(" ЛИМЕР USB Конфигуратор v.1.0."));
    EXPECT_EQ(window_->size(), QSize(648, 414));
    // Equal minimum and maximum sizes keep the 648x414 window from being resized. The flags below
    // leave only the close button.
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_FALSE(window_->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(visibleTabs(), 1);
    EXPECT_TRUE(tabVisible(sheet(1)));
    EXPECT_EQ(tabs()->currentWidget(), sheet(1));
    // 66 controls, every one disabled until an instrument is found.
    EXPECT_EQ(window_->deviceControls().all().size(), 66u);
    EXPECT_EQ(controlsNot(false), QStringList());
    EXPECT_EQ(logCount(), 0);
    EXPECT_FALSE(busyPanel()->isVisible());

    // The first look comes 100 ms after start, then every second.
    EXPECT_TRUE(discoveryTimer()->isActive());
    EXPECT_EQ(discoveryTimer()->interval(), 100);
    EXPECT_TRUE(clockTimer()->isActive());
    EXPECT_EQ(clockTimer()->interval(), 1000);
    EXPECT_FALSE(busyTimer()->isActive());
    EXPECT_EQ(busyTimer()->interval(), 5000);
    // One tick runs the first look. After it the timer stays active and uses the one-second
    // interval.
    tick();
    EXPECT_TRUE(discoveryTimer()->isActive());
    EXPECT_EQ(discoveryTimer()->interval(), 1000);
}

TEST_F(ShellWindow, EveryControlOfThePagesIsADeviceControl)
{
    // Whatever on a page takes input or acts on the instrument is switched
    // with the connection; labels and group boxes are not.
    startWindow();
    // Inserting names into a set catches two listed controls that share an object name.
    std::set<QString> listed;
    for (const QWidget* w : window_->deviceControls().all()) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(listed.insert(w->objectName()).second) << w->objectName().toStdString();
    }
    std::set<QString> onPages;
    // All six sheets are searched, whether or not they are shown as tabs at the moment.
    for (int n = 1; n <= 6; ++n) {
        for (QWidget* w : sheet(n)->findChildren<QWidget*>()) {
            const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
                               || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
            // Parts of a picker or a combo box are not controls of their own.
            const bool part =
                qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget());
            if (input && !part)
                onPages.insert(w->objectName());
        }
    }
    // The sets must be equal both ways. No listed control may be missing from the pages, and no
    // input widget on a page may be left out of the list.
    EXPECT_EQ(onPages, listed);
}

// Each described control is a widget of its kind, on its page, with what
// its row gives it: length limit, secret, list, caption, and its place among
// the device controls.
TEST_F(ShellWindow, EveryControlRowIsAWidgetOfItsKindOnItsPage)
{
    using limer::pages::Page;
    startWindow();
    // Maps each page enum value to its sheet, so every row of PageControls is looked for only on
    // its own page.
    const std::map<Page, QWidget*> sheets = {
        {Page::Logger, sheet(1)},      {Page::WiFi, sheet(2)},     {Page::General, sheet(3)},
        {Page::Temperature, sheet(4)}, {Page::Humidity, sheet(5)}, {Page::Pressure, sheet(6)},
    };
    std::set<limer::pages::SettingId> shown;
    for (const auto& [page, sheet] : sheets) {
        for (const Control& row : PageControls(page)) {
            SCOPED_TRACE(row.objectName);
            QWidget* w = sheet->findChild<QWidget*>(QString::fromLatin1(row.objectName));
            ASSERT_NE(w, nullptr);
            // DeviceControlIndex(row) gives the row's position in deviceControls().all(), and the
            // widget found by name must sit at exactly that position.
            EXPECT_EQ(window_->deviceControls().all()[DeviceControlIndex(row)], w);
            // Only rows keyed by a setting are checked against that setting's page. The collected
            // set is compared with kSettingCount after the loops.
            if (const auto* setting = std::get_if<limer::pages::SettingId>(&row.key)) {
                EXPECT_EQ(limer::pages::SettingOf(*setting).page, page);
                shown.insert(*setting);
            }
            switch (row.widget) {
            case Widget::LineEdit: {
                auto* edit = qobject_cast<QLineEdit*>(w);
                ASSERT_NE(edit, nullptr);
                // A plain line-edit row must not have been built as an AddressEdit.
                EXPECT_EQ(qobject_cast<AddressEdit*>(w), nullptr);
                EXPECT_EQ(edit->echoMode(), row.secret ? QLineEdit::Password : QLineEdit::Normal);
                // The maximum length is checked only when the row has a limit that is not
                // typingOnly. Rows such as EditPort limit typing by other means.
                if (row.length.max > 0 && !row.length.typingOnly) {
                    EXPECT_EQ(edit->maxLength(), row.length.max);
                }
                break;
            }
            case Widget::AddressEdit:
                EXPECT_NE(qobject_cast<AddressEdit*>(w), nullptr);
                break;
            case Widget::ComboBox: {
                auto* combo = qobject_cast<QComboBox*>(w);
                ASSERT_NE(combo, nullptr);
                const auto setting = std::get<limer::pages::SettingId>(row.key);
                // A combo box must offer exactly as many items as the setting has choices.
                EXPECT_EQ(static_cast<std::size_t>(combo->count()), limer::pages::SettingOf(setting).choices().size());
                break;
            }
            case Widget::CheckBox:
                ASSERT_NE(qobject_cast<QCheckBox*>(w), nullptr);
                EXPECT_EQ(qobject_cast<QCheckBox*>(w)->text(), QString::fromUtf8(row.caption));
                break;
            case Widget::TimePicker:
                EXPECT_NE(qobject_cast<QTimeEdit*>(w), nullptr);
                break;
            case Widget::DatePicker:
                EXPECT_NE(qobject_cast<QDateEdit*>(w), nullptr);
                break;
            case Widget::Button:
                ASSERT_NE(qobject_cast<QPushButton*>(w), nullptr);
                EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), QString::fromUtf8(row.caption));
                break;
            }
        }
    }
    // Every setting of the pages has a control to show it.
    EXPECT_EQ(shown.size(), limer::pages::kSettingCount);
}

// An object name and the UTF-8 text its label, button or group box must show.
struct Caption {
    const char* name;
    const char* text;
};

TEST_F(ShellWindow, ControlsCarryTheirCaptions)
{
    startWindow();
    // clang-format off
    const Caption captions[] = {
        {"LabelInterval", "Интервал записи"}, {"GroupBox1", " Записывать в память "},
        {"CheckBoxTemperatureLog", "Температура"}, {"CheckBoxHumidityLog", "Влажность"},
        {"CheckBoxPressureLog", "Давление"}, {"GroupBox2", " Настройки для внутренних часов "},
        {"LabelTime", "Время"}, {"LabelDate", "Дата"}, {"GroupBox5", " Критические уровни "},
        {"ButtonLogDefault", "По умолчанию"}, {"ButtonLogReadAll", "Прочитать"},
        {"ButtonLogWriteAll", "Сохранить"}, {"ButtonLogMemErase", "Очистить память"},
        {"ButtonWiFiDefault", "По умолчанию"}, {"ButtonWiFiReadAll", "Прочитать"},
        {"ButtonWiFiWriteAll", "Сохранить"}, {"Label16", "Номер прибора"},
        {"ButtonDeviceInit", "Инициализировать"}, {"ButtonDeviceNumberRead", "Прочитать"},
        {"ButtonDeviceNumberWrite", "Записать"}, {"ButtonNumRecord", "Button1"},
        {"Label19", "Смещение"}, {"Label20", "Усиление"}, {"Label21", "А1"}, {"Label22", "В1"},
        {"Label23", "С1"}, {"Label24", "Alfa1"}, {"Label25", "Коэффициенты:"},
        {"ButtonTempOffsetRead", "Чтение"}, {"ButtonTempOffsetWrite", "Запись"},
        {"ButtonTempSlopeRead", "Чтение"}, {"ButtonTempSlopeWrite", "Запись"},
        {"ButtonTempDefault", "По умолчанию"}, {"ButtonTempReadAll", "Прочитать"},
        {"ButtonTempWriteAll", "Записать"}, {"Label26", "Смещение"}, {"Label27", "Усиление"},
        {"Label28", "A1"}, {"Label29", "B1"}, {"Label30", "C1"}, {"Label31", "Alfa1"}, {"Label32", "A2"},
        {"Label33", "B2"}, {"Label34", "C2"}, {"Label35", "Alfa2"}, {"Label36", "Коэффициенты:"},
        {"ButtonHumiOffsetRead", "Чтение"}, {"ButtonHumiOffsetWrite", "Запись"},
        {"ButtonHumiSlopeRead", "Чтение"}, {"ButtonHumiSlopeWrite", "Запись"},
        {"ButtonHumiDefault", "По умолчанию"}, {"ButtonHumiReadAll", "Прочитать"},
        {"ButtonHumiWriteAll", "Записать"}, {"LabelPresOffset", "Смещение"}, {"LabelPresSlope", "Усиление"},
        {"ButtonPressOffsetRead", "Чтение"}, {"ButtonPressOffsetWrite", "Запись"},
        {"ButtonPressSlopeRead", "Чтение"}, {"ButtonPressSlopeWrite", "Запись"},
    };
    // clang-format on
    for (const Caption& c : captions) {
        // The lookup takes any QObject, because group boxes and labels are checked along with
        // buttons.
        QObject* o = window_->findChild<QObject*>(QString::fromLatin1(c.name));
        ASSERT_NE(o, nullptr) << c.name;
        QString text;
        // The text is taken according to the widget's kind. A widget of any other kind leaves it
        // empty, so the comparison below fails for it.
        if (auto* label = qobject_cast<QLabel*>(o))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(o))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(o))
            text = group->title();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
    }

    // The expected captions in tab order, paired by index with the sheets TabSheet1 to TabSheet6.
    const QStringList tabCaptions = {
        QStringLiteral("Регистратор данных"), QStringLiteral("Wi-Fi"),     QStringLiteral("Обшие"),
        QStringLiteral("Температура"),        QStringLiteral("Влажность"), QStringLiteral("Давление")};
    // All six are tabs once an instrument with Wi-Fi is found and the service
    // pages are shown.
    ASSERT_EQ(tabs()->count(), 1);
    // Plugging an instrument with Wi-Fi and running one tick shows the Wi-Fi tab. Toggling the
    // service pages then adds the other four, for six tabs in all.
    plug(U"18000001");
    tick();
    window_->toggleServicePages();
    ASSERT_EQ(tabs()->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tabs()->tabText(i), tabCaptions[i]);
        EXPECT_EQ(tabs()->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
    }

    // The page texts the operator reads beside the fields.
    QStringList labels;
    // Labels are gathered from the first two sheets only, and the texts below must each appear
    // among them.
    for (QWidget* page : {sheet(1), sheet(2)})
        for (QLabel* l : page->findChildren<QLabel*>())
            labels << l->text();
    for (const char* text : {"Температура:", "Влажность:", "мин.", "макс.", "Имя", "Интервал опроса", "Пароль",
                             "IP адрес", "Маска", "Шлюз", "Порт"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // The name label occurs twice across those two pages, and exactly twice.
    EXPECT_EQ(labels.count(QStringLiteral("Имя")), 2);
}

TEST_F(ShellWindow, FieldsHaveTheirKindsAndLimits)
{
    startWindow();
    auto* logInterval = control<QComboBox>("ComboBoxLogInterval");
    auto* wifiInterval = control<QComboBox>("ComboBoxWiFiInterval");
    // Logging intervals offer 11 fixed choices ending at 24 hours. Wi-Fi intervals offer 12,
    // starting at one second, and neither list is editable.
    EXPECT_EQ(logInterval->count(), 11);
    EXPECT_EQ(logInterval->itemText(10), QStringLiteral("24 часа"));
    EXPECT_FALSE(logInterval->isEditable());
    EXPECT_EQ(wifiInterval->count(), 12);
    EXPECT_EQ(wifiInterval->itemText(0), QStringLiteral("1 секунда"));
    EXPECT_EQ(wifiInterval->itemText(11), QStringLiteral("24 часа"));
    EXPECT_FALSE(wifiInterval->isEditable());
    EXPECT_EQ(control<QLineEdit>("EditPassw")->echoMode(), QLineEdit::Password);
    // The device name, network name and password fields take at most 32 characters each.
    for (const char* name : {"EditDeviceName", "EditNetName", "EditPassw"})
        EXPECT_EQ(control<QLineEdit>(name)->maxLength(), 32) << name;
    // EditPort limits typing only: WiFiForm.TheFiveCharacterLimitHoldsForTypingOnly
    for (const char* name : {"MaskEditIPAddr", "MaskEditMask", "MaskEditGateway"})
        EXPECT_NE(control<AddressEdit>(name), nullptr) << name;
    // A 24-hour time with seconds, and a date chosen from a popup calendar.
    EXPECT_EQ(control<QTimeEdit>("TimePickerRTC")->displayFormat(), QStringLiteral("HH:mm:ss"));
    EXPECT_TRUE(control<QDateEdit>("DatePickerRTC")->calendarPopup());
}

TEST_F(ShellWindow, PagesShowTheirDefaultsAtStart)
{
    startWindow();
    // The expected offset is built with the system decimal separator, so it reads 0.05 or 0,05
    // depending on the locale.
    const QString sep = QLocale::system().decimalPoint();
    EXPECT_EQ(control<QComboBox>("ComboBoxLogInterval")->currentText(), QStringLiteral("5 секунд"));
    EXPECT_TRUE(control<QCheckBox>("CheckBoxTemperatureLog")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("CheckBoxHumidityLog")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("CheckBoxPressureLog")->isChecked());
    // clang-format off
    const std::pair<const char*, QString> texts[] = {
        {"EditTLimitMin", QStringLiteral("-30")},
        {"EditTLimitMax", QStringLiteral("60")},
        {"EditRHLimitMin", QStringLiteral("0")},
        {"EditRHLimitMax", QStringLiteral("100")},
        {"EditDeviceName", QStringLiteral("box")},
        {"EditNetName", QStringLiteral("esp")},
        {"EditPassw", QStringLiteral("dvr59031642")},
        {"MaskEditIPAddr", QStringLiteral("192.168.  1.101")},
        {"MaskEditMask", QStringLiteral("255.255.255.  0")},
        {"MaskEditGateway", QStringLiteral("192.168.  1.  1")},
        {"EditPort", QStringLiteral("8888")},
        {"EditDeviceNumber", QString()},
        {"EditTempOffset", QStringLiteral("0") + sep + QStringLiteral("05")},
        {"EditPressSlope", QStringLiteral("1")},
    };
    // clang-format on
    for (const auto& [name, text] : texts)
        EXPECT_EQ(control<QLineEdit>(name)->text(), text) << name;
    EXPECT_EQ(control<QComboBox>("ComboBoxWiFiInterval")->currentText(), QStringLiteral("1 секунда"));
}

TEST_F(ShellWindow, WithoutAnInstrumentLogsOneLineThenStaysSilent)
{
    // Discovery logs only on a change. The first tick reports the absence, the next three add
    // nothing, and every control stays disabled.
    startWindow();
    tick();
    EXPECT_EQ(messages(), QStringList{kAbsent});
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(messages(), QStringList{kAbsent});
    EXPECT_EQ(controlsNot(false), QStringList());
}

// A serial to plug, the series the window must report for it, and whether that series gets the
// critical levels and the Wi-Fi tab.
struct PlugCase {
    const char32_t* serial;
    int series;
    bool levelsAndWiFi;
};

// gtest prints a failing parameter with this, so a report names the series rather than the
// struct's bytes.
void PrintTo(const PlugCase& c, std::ostream* os) { *os << "series " << c.series; }

// Parameterised over the series cases instantiated below.
class ShellPlugIn : public ShellWindow, public ::testing::WithParamInterface<PlugCase> {};

TEST_P(ShellPlugIn, FoundLineControlsAndWiFiTabFollowTheSeries)
{
    const PlugCase c = GetParam();
    startWindow();
    // The first tick logs the absence, so plugging afterwards is a change from nothing to an
    // instrument.
    tick();
    plug(c.serial);
    tick();
    EXPECT_EQ(messages(), (QStringList{kAbsent, Found(c.series)}));
    EXPECT_EQ(window_->deviceSeries(), c.series);
    // Every control except the critical levels must now be enabled. The critical levels and the
    // Wi-Fi tab follow the series: all four or none.
    EXPECT_EQ(controlsNot(true, true), QStringList());
    EXPECT_EQ(criticalLevelsEnabled().size(), c.levelsAndWiFi ? 4 : 0);
    EXPECT_EQ(tabVisible(sheet(2)), c.levelsAndWiFi);
    // The found line, row 1, is selected as the newest logged line.
    EXPECT_EQ(currentLogRow(), 1);

    // A further tick with the same instrument present adds no line.
    tick();
    EXPECT_EQ(logCount(), 2);
}

// Four series, one of them without the Wi-Fi tab and critical levels among the first three, plus
// serial 0 for series 0.
INSTANTIATE_TEST_SUITE_P(Series, ShellPlugIn,
                         ::testing::Values(PlugCase{U"18000001", 24, true}, PlugCase{U"17000001", 23, false},
                                           PlugCase{U"2A", 42, true}, PlugCase{U"0", 0, false}),
                         [](const ::testing::TestParamInfo<PlugCase>& plugged) {
                             // Names the cases by series, for example Series24. The four series
                             // differ, so the names are unique.
                             return "Series" + std::to_string(plugged.param.series);
                         });

TEST_F(ShellWindow, UnpluggingDisablesEverythingAndKeepsTheWiFiTab)
{
    startWindow(U"18000001");
    tick();
    ASSERT_TRUE(tabVisible(sheet(2)));
    // Unplugging disables every control, yet the Wi-Fi tab stays visible until an instrument of
    // another series is found.
    unplug();
    tick();
    EXPECT_EQ(messages(), (QStringList{Found(24), kAbsent}));
    EXPECT_EQ(controlsNot(false), QStringList());
    EXPECT_TRUE(tabVisible(sheet(2)));

    // Back again with an older instrument: the Wi-Fi tab goes.
    plug(U"17000001");
    tick();
    EXPECT_EQ(messages().last(), Found(23));
    EXPECT_FALSE(tabVisible(sheet(2)));
}

TEST_F(ShellWindow, ASwapWithinOneTickIsNoChange)
{
    startWindow(U"18000001");
    tick();
    // Both changes happen before the tick, so discovery sees an instrument before and after and
    // logs nothing new.
    unplug("sim:0");
    plug(U"17000001", "sim:1");
    tick();
    EXPECT_EQ(messages(), QStringList{Found(24)});
    // The series number itself does follow the new instrument, even though no line is logged.
    EXPECT_EQ(window_->deviceSeries(), 23);
    EXPECT_EQ(criticalLevelsEnabled().size(), 4);  // as set for the first instrument
    EXPECT_TRUE(tabVisible(sheet(2)));
}

TEST_F(ShellWindow, DiscoveryLinesComeBeforeTheStateLine)
{
    startWindow(U"18000001");
    // The serial is present but opening it fails. Its line must come first, and then the absence
    // line, since nothing usable was found.
    transport_->setOpenFailure("sim:0", limer::OpenFailure{true, {}});
    tick();
    const QStringList m = messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0], QStringLiteral("Прибор ЛИМЕР подключен, но открыть его не удалось: нет доступа к устройству"));
    EXPECT_EQ(m[1], kAbsent);

    // Said once per change: not again while nothing changes, and the
    // instrument is found as soon as it can be opened.
    tick();
    EXPECT_EQ(messages().size(), 2);
    transport_->setOpenFailure("sim:0", std::nullopt);
    tick();
    EXPECT_EQ(messages().mid(2), QStringList{Found(24)});
}

TEST_F(ShellWindow, HidLibraryFailureIsLoggedAtStart)
{
    // Set before startWindow, because configure applies it when the window is created.
    failHidLibrary_ = true;
    startWindow();
    // Both library lines appear at start, before any tick. Discovery keeps running afterwards and
    // still logs the absence.
    const QStringList m = messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Failed to load "))) << m[0].toStdString();
    EXPECT_EQ(m[1], QStringLiteral("Couldn't find one or more HID entry points"));
    tick();
    EXPECT_EQ(messages().last(), kAbsent);
}

// ---- Service pages ------------------------------------------------------

TEST_F(ShellWindow, HotKeyTogglesTheFourServicePagesAndNeverTheWiFiTab)
{
    // Runs once with a series that hides the Wi-Fi tab and once with one that shows it. The window
    // is reset at the end of each pass so the next startWindow begins fresh.
    for (const bool wifiShown : {false, true}) {
        SCOPED_TRACE(wifiShown);
        startWindow(wifiShown ? U"18000001" : U"17000001");
        tick();
        ASSERT_EQ(tabVisible(sheet(2)), wifiShown);
        // Emitting activated() directly stands for the hot key without going through the keyboard.
        emit window_->serviceHotKey()->activated();
        for (QWidget* page : {sheet(3), sheet(4), sheet(5), sheet(6)})
            EXPECT_TRUE(tabVisible(page)) << page->objectName().toStdString();
        EXPECT_EQ(tabVisible(sheet(2)), wifiShown);
        EXPECT_EQ(visibleTabs(), wifiShown ? 6 : 5);

        // Hiding the page on view selects another one.
        tabs()->setCurrentWidget(sheet(5));
        emit window_->serviceHotKey()->activated();
        // Only the logger page remains, plus the Wi-Fi page for a series that has it.
        EXPECT_EQ(visibleTabs(), wifiShown ? 2 : 1);
        EXPECT_EQ(tabVisible(sheet(2)), wifiShown);
        EXPECT_TRUE(tabs()->isTabVisible(tabs()->currentIndex()));
        window_.reset();
    }
}

// Every way of stepping through the tabs, from a button of the page on view
// (the keys) or over the tab bar (the wheel), stays on the pages shown.
TEST_F(ShellWindow, NoKeyOrWheelReachesAHiddenPage)
{
    struct Case {
        const char* serial;
        bool servicePages;
        QStringList tabs;
    };
    const QStringList wifi{QStringLiteral("Регистратор данных"), QStringLiteral("Wi-Fi")};
    // The full tab list. The older series without service pages shows only the first entry, and
    // with them it skips Wi-Fi.
    const QStringList all = wifi
                            + QStringList{QStringLiteral("Обшие"), QStringLiteral("Температура"),
                                          QStringLiteral("Влажность"), QStringLiteral("Давление")};
    const Case cases[] = {
        {"17000001", false, {QStringLiteral("Регистратор данных")}},
        {"18000001", false, wifi},
        {"17000001", true, QStringList{all[0]} + all.mid(2)},
        {"18000001", true, all},
    };
    using Step = std::function<void(QTabWidget*)>;
    // Sends the key to the focused widget, or to the current page when nothing has focus.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m) {
        return [k, m](QTabWidget* tabs) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : tabs->currentWidget(), k, m);
        };
    };
    // Builds a vertical wheel event of -120 per notch, 120 being one notch in Qt's angle units, so
    // wheel(1) scrolls down and wheel(-1) up. It is sent straight to the tab bar at its centre.
    const auto wheel = [](int notches) {
        return [notches](QTabWidget* tabs) {
            QTabBar* bar = tabs->tabBar();
            const QPointF at = bar->rect().center();
            QWheelEvent event(at, bar->mapToGlobal(at), {}, {0, -120 * notches}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar, &event);
        };
    };
    const std::pair<const char*, Step> steps[] = {
        {"Ctrl+Tab", key(Qt::Key_Tab, Qt::ControlModifier)},
        {"Ctrl+Shift+Tab", key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)},
        {"Ctrl+PgDn", key(Qt::Key_PageDown, Qt::ControlModifier)},
        {"Ctrl+PgUp", key(Qt::Key_PageUp, Qt::ControlModifier)},
        {"wheel down", wheel(1)},
        {"wheel up", wheel(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + (c.servicePages ? " with the service pages" : ""));
        // The serial text is turned into the char32_t string startWindow takes.
        startWindow(QString::fromLatin1(c.serial).toStdU32String());
        tick();
        if (c.servicePages)
            window_->toggleServicePages();
        // The window must be shown and active for key clicks to reach the focused button.
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        QStringList captions;
        // Hidden pages must not appear among the tabs at all, so the captions equal exactly the
        // case's list.
        for (int i = 0; i < tabs()->count(); ++i)
            captions << tabs()->tabText(i);
        EXPECT_EQ(captions, c.tabs);
        for (const auto& [what, step] : steps) {
            // Seven steps per direction is more than the six tabs, so each way of stepping runs
            // past the first or the last tab at least once.
            for (int i = 0; i < 7; ++i) {
                // Focus is put on a button of the current page before each step, because the key
                // steps are sent to the focused widget.
                tabs()->currentWidget()->findChild<QPushButton*>()->setFocus();
                step(tabs());
                const QString shown = tabs()->tabText(tabs()->currentIndex());
                EXPECT_TRUE(c.tabs.contains(shown) && tabs()->currentWidget()->isVisible())
                    << what << " reached " << shown.toStdString();
            }
        }
        window_.reset();
    }
}

TEST_F(ShellWindow, OffscreenTheHotKeyIsAnApplicationShortcutOfTheSetLetter)
{
    LoadedSettings settings;
    // The letter is set to K, so Ctrl+Alt+S must do nothing, while Ctrl+Alt+K shows the service
    // pages, sheet 3 among them.
    settings.values.serviceHotKeyLetter = QLatin1Char('K');
    startWindow({}, settings);
    ASSERT_EQ(window_->serviceHotKey()->mode(), ServiceHotKey::Mode::Shortcut);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

    QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(tabs()->isTabVisible(tabs()->indexOf(sheet(3))));
    QTest::keyClick(window_.get(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(tabs()->isTabVisible(tabs()->indexOf(sheet(3))));

    // Closing the window lets the key go.
    window_->close();
    // After close the hot key is back in Mode::None.
    EXPECT_EQ(window_->serviceHotKey()->mode(), ServiceHotKey::Mode::None);
}

// ---- Event log ------------------------------------------------------------

TEST(TimeFormat, TheZoneIsDropped)
{
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},       {"h:mm:ss AP t", "h:mm:ss AP"}, {"HH:mm:ss", "HH:mm:ss"},
        {"t HH:mm:ss", "HH:mm:ss"},       {"HH:mm:ss tttt", "HH:mm:ss"},  {"HH' h 't", "HH' h '"},
        {"HH 'ist' mm:ss t", "HH 'ist' mm:ss"},
    };
    // clang-format on
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(TimeFormatWithoutZone(QString::fromLatin1(format)), QString::fromLatin1(expected)) << format;
}

TEST_F(ShellWindow, LoggedLinesAreStampedAndSelectedDirectLinesAreNot)
{
    startWindow();
    const QLocale locale = QLocale::system();
    // The log stamps with the locale's long time format without its zone. The test derives the
    // same format so the comparison holds in any locale.
    const QString format = TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    // The call is bracketed by two clock readings. If a second boundary passes during the call,
    // the stamp still equals one of them.
    const QTime before = QTime::currentTime();
    operations().log(kAbsent);
    const QTime after = QTime::currentTime();

    const QString line = logLine(0);
    // The stamp and the message are joined by " -> ". The message starts 4 characters after the
    // arrow's index.
    const qsizetype arrow = line.indexOf(QStringLiteral(" -> "));
    ASSERT_GT(arrow, 0);
    EXPECT_EQ(line.mid(arrow + 4), kAbsent);
    const QString stamp = line.left(arrow);
    EXPECT_TRUE(stamp == locale.toString(before, format) || stamp == locale.toString(after, format))
        << stamp.toStdString();
    // Whatever the locale, the stamp must hold hours, minutes and seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d{1,2}:\\d{2}:\\d{2}")).match(stamp).hasMatch());
    // A logged line selects its own row, here row 0.
    EXPECT_EQ(currentLogRow(), 0);

    // Direct lines carry no stamp and do not move the selection, so row 0 stays current after two
    // of them.
    operations().logDirect(QStringLiteral("192.168.1.101"));
    operations().logDirect(QStringLiteral("255.255.255.0"));
    EXPECT_EQ(currentLogRow(), 0);
    EXPECT_EQ(logLine(1), QStringLiteral("192.168.1.101"));

    // The operator's selection holds until the next logged line.
    eventLog()->setCurrentIndex(eventLog()->model()->index(1, 0));
    operations().log(QStringLiteral("Запись настроек для Wi-Fi успешно выполнена"));
    EXPECT_EQ(logCount(), 4);
    EXPECT_EQ(currentLogRow(), 3);
}

// ---- Key filters ------------------------------------------------------------

// Every field of the key-filter table, and fields that take any text: the
// same keys typed into each show which filter it has.
TEST_F(ShellWindow, EachFieldHasItsOwnFilter)
{
    startWindow(U"18000001");
    tick();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The typed text uses the separator the locale does not use. In a locale with a point, typed
    // is -1,5x, and signed fields must show -1.5, unsigned ones 1.5, digit-only ones 15.
    // Unfiltered fields keep -1,5x unchanged.
    const QString sep = QLocale::system().decimalPoint();
    const QString other = sep == QStringLiteral(".") ? QStringLiteral(",") : QStringLiteral(".");
    const QString typed = QStringLiteral("-1") + other + QStringLiteral("5x");
    const QString asSigned = QStringLiteral("-1") + sep + QStringLiteral("5");
    const QString asUnsigned = QStringLiteral("1") + sep + QStringLiteral("5");
    const QString asDigits = QStringLiteral("15");

    // clang-format off
    const std::pair<const char*, QString> cases[] = {
        {"EditDeviceNumber", asDigits},   {"EditTempOffset", asSigned},     {"EditTempSlope", asUnsigned},
        {"EditTempCoeffA1", asSigned},    {"EditTempCoeffB1", asSigned},    {"EditTempCoeffC1", asDigits},
        {"EditTempCoeffAlfa1", asDigits}, {"EditHumiOffset", asSigned},     {"EditHumiSlope", asUnsigned},
        {"EditHumiCoeffA1", asSigned},    {"EditHumiCoeffB1", asSigned},    {"EditHumiCoeffC1", asDigits},
        {"EditHumiCoeffAlfa1", asDigits}, {"EditPressOffset", asSigned},    {"EditPressSlope", asUnsigned},
        {"EditTLimitMin", asSigned},      {"EditTLimitMax", asSigned},      {"EditRHLimitMin", asUnsigned},
        {"EditRHLimitMax", asUnsigned},   {"EditHumiCoeffA2", typed},       {"EditHumiCoeffB2", typed},
        {"EditHumiCoeffC2", typed},       {"EditHumiCoeffAlfa2", typed},    {"EditDeviceName", typed},
        {"EditNetName", typed},           {"EditPassw", typed},             {"EditPort", typed},
    };
    // clang-format on
    for (const auto& [name, shown] : cases) {
        // Each field is cleared and focused first, so only the typed keys decide its text.
        auto* edit = control<QLineEdit>(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        EXPECT_EQ(edit->text(), shown) << name;
    }
}

TEST_F(ShellWindow, FilteredFieldsTakeOnlyTheirCharacters)
{
    startWindow(U"18000001");
    tick();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    const QString sep = QLocale::system().decimalPoint();
    // The separator the system locale does not use. Filtered fields replace it with the locale's
    // own.
    const QString other = sep == QStringLiteral(".") ? QStringLiteral(",") : QStringLiteral(".");

    struct Case {
        const char* field;
        QString typed;
        QString shown;
    };
    // clang-format off
    const Case cases[] = {
        {"EditTempOffset", QStringLiteral("12-"), QStringLiteral("12-")},        // sign anywhere
        {"EditTempOffset", QStringLiteral("-5-"), QStringLiteral("-5")},         // one sign only
        {"EditTempOffset", QStringLiteral("1") + other + QStringLiteral("5") + sep + QStringLiteral("2"),
         QStringLiteral("1") + sep + QStringLiteral("52")},                      // separator replaced, once
        {"EditTempSlope", QStringLiteral("-1a e+2"), QStringLiteral("12")},      // unsigned, no letters
        {"EditRHLimitMax", QStringLiteral("-9") + other, QStringLiteral("9") + sep},
        {"EditTLimitMin", QStringLiteral("-3") + sep + QStringLiteral("5"), QStringLiteral("-3") + sep + QStringLiteral("5")},
        {"EditDeviceNumber", QStringLiteral("-1") + sep + other + QStringLiteral("2"), QStringLiteral("12")},
        {"EditTempCoeffC1", QStringLiteral("3") + sep + QStringLiteral("5"), QStringLiteral("35")},
        {"EditHumiCoeffA2", QStringLiteral("x-1,5"), QStringLiteral("x-1,5")},  // not filtered
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case starts from an empty, focused field, so the cases do not affect one another.
        auto* edit = control<QLineEdit>(c.field);
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown) << c.field << " typed " << c.typed.toStdString();
    }

    // Backspace and editing keys still work; Ctrl+V pastes as in any line
    // edit, and what it pastes is judged by the conversion only.
    auto* edit = control<QLineEdit>("EditTempOffset");
    // Backspace removes the 3. Home and Delete then remove the 1, leaving 2, so editing keys pass
    // the filter.
    edit->setText(QStringLiteral("123"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    // The clipboard text is pasted at the cursor, which sits before the 2, giving 9x2. Pasting
    // bypasses the key filter.
    QApplication::clipboard()->setText(QStringLiteral("9x"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("9x2"));
    auto* free = control<QLineEdit>("EditHumiCoeffB2");
    free->clear();
    // The same clipboard is pasted into an unfiltered field, which takes it whole.
    QTest::keyClick(free, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(free->text(), QStringLiteral("9x"));
}

}  // namespace
