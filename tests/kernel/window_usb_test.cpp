// The window on the real USB path: a read of the logger settings through its
// own button shows a virtual instrument's values. Run as root inside the
// kernel stage's virtual machine (scripts/test-kernel.sh), offscreen.
//
// The window is reached only through its test seam (built over a given
// transport, timers ticked by hand, waitForIdle, controls by objectName),
// all of it in this one file.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <set>

#include <unistd.h>

#include "app/field_widgets.h"
#include "app/main_window.h"
#include "device/hidapi_transport.h"
#include "device/params.h"
#include "virtual/virtual_instrument.h"
#include "window_seam.h"

namespace {

using namespace std::chrono_literals;
using limer::virt::VirtualInstrument;

QStringList Messages(const MainWindow& window)
{
    const QAbstractItemModel* log = window.findChild<QTableView*>(QStringLiteral("ListBox1"))->model();
    QStringList out;
    for (int i = 0; i < log->rowCount(); ++i) {
        const QString line = log->index(i, 0).data().toString();
        const qsizetype at = line.indexOf(QStringLiteral(" -> "));
        out << (at < 0 ? line : line.mid(at + 4));
    }
    return out;
}

TEST(WindowOnUsb, ReadingTheLoggerSettingsShowsTheInstrumentsValues)
{
    ASSERT_EQ(::access("/dev/uhid", W_OK), 0) << "needs /dev/uhid: root and the uhid module";
    // Each value away from what a new instrument and the page start with.
    const struct {
        std::uint16_t param;
        std::int32_t raw;
        const char* control;
        const char* shown;  // a line edit's text with '.' for the separator, a
                            // combo box's entry, or "on"/"off" for a check box
    } rows[] = {
        {limer::paramLogInterval, 12, "ComboBoxLogInterval", "24 часа"},
        {limer::paramLogChannels, 5, "CheckBoxTemperatureLog", "on"},
        {limer::paramLogChannels, 5, "CheckBoxHumidityLog", "off"},
        {limer::paramLogChannels, 5, "CheckBoxPressureLog", "on"},
        {limer::paramTLimitMin, -125, "EditTLimitMin", "-12.5"},
        {limer::paramTLimitMax, 355, "EditTLimitMax", "35.5"},
        {limer::paramRHLimitMin, 105, "EditRHLimitMin", "10.5"},
        {limer::paramRHLimitMax, 905, "EditRHLimitMax", "90.5"},
    };
    VirtualInstrument::Options o;
    o.serial = "18000001";
    for (const auto& row : rows)
        o.params.push_back({row.param, row.raw});
    VirtualInstrument instrument(o);
    std::string error;
    ASSERT_TRUE(instrument.start(&error)) << error;
    ASSERT_TRUE(instrument.waitForNode(20s));

    WindowOptions options;
    options.transport = std::make_unique<limer::HidapiTransport>();
    options.settings = LoadedSettings{};
    QStringList errors;
    options.errorReporter = [&errors](const QString& message) { errors << message; };
    MainWindow form(std::move(options));
    new seam::HeldTimers(form);
    form.show();

    seam::Tick(seam::Timer(form, seam::kDiscoveryTimer));
    ASSERT_TRUE(seam::WaitForIdle(form));
    ASSERT_TRUE(Messages(form).contains(QStringLiteral("Обнаружен подключенный прибор ЛИМЕР 24-й серии")))
        << Messages(form).join(QLatin1Char('\n')).toStdString();

    form.findChild<QPushButton*>(QStringLiteral("ButtonLogReadAll"))->click();
    ASSERT_TRUE(form.operations().busy());
    seam::Tick(seam::Timer(form, seam::kBusyTimer));
    ASSERT_TRUE(seam::WaitForIdle(form));
    EXPECT_FALSE(form.operations().busy());
    EXPECT_EQ(Messages(form).last(), QStringLiteral("Чтение настроек для регистратора данных успешно выполнено"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    const char32_t separator = DecimalSeparator();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        const QString name = QString::fromLatin1(row.control);
        const QString shown = QString::fromUtf8(row.shown);
        if (auto* edit = form.findChild<QLineEdit*>(name))
            EXPECT_EQ(edit->text(), QString(shown).replace(QLatin1Char('.'), QString::fromUcs4(&separator, 1)));
        else if (auto* combo = form.findChild<QComboBox*>(name))
            EXPECT_EQ(combo->currentText(), shown);
        else if (auto* check = form.findChild<QCheckBox*>(name))
            EXPECT_EQ(check->isChecked(), shown == QStringLiteral("on"));
        else
            ADD_FAILURE() << "no control " << row.control;
    }
    const limer::ClockRecord clock = instrument.clockNow();
    EXPECT_EQ(form.findChild<QDateEdit*>(QStringLiteral("DatePickerRTC"))->date(),
              QDate(2000 + clock.year, clock.month, clock.day));

    // Every value came over the kernel: one request for each parameter shown.
    std::set<std::uint16_t> asked;
    for (const auto& bytes : instrument.received())
        if (bytes.size() == limer::kReportSize && bytes[1] == limer::cmdReadParam)
            asked.insert(static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8));
    for (const auto& row : rows)
        EXPECT_TRUE(asked.contains(row.param)) << row.param;
}

}  // namespace
