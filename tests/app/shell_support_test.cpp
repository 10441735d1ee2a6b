// Settings, command line and report trace formatting.
#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "app/app_settings.h"
#include "app/command_line.h"
#include "app_fixture.h"
#include "device/params.h"
#include "device/report.h"

namespace {

TEST(GuardValue, DecimalOrHexWithin32Bits)
{
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {"0x-5", std::nullopt},
        {"4294967296", std::nullopt},
        {"0x100000000", std::nullopt},
        {"12ab", std::nullopt},
        {"0xLMR", std::nullopt},
        {"0", 0u},
        {"1280135681", 0x4C4D5201u},
        {"0x4C4D52FE", 0x4C4D52FEu},
        {" 0X4c4d5201 ", 0x4C4D5201u},
        {"4294967295", 0xFFFFFFFFu},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseGuardValue(QString::fromLatin1(text)), expected) << '"' << text << '"';
}

class Settings : public ::testing::Test {
protected:
    LoadedSettings read(const std::vector<std::pair<const char*, QVariant>>& values)
    {
        QSettings s(dir_.filePath(QStringLiteral("limer.conf")), QSettings::IniFormat);
        s.clear();
        for (const auto& [key, value] : values)
            s.setValue(QLatin1String(key), value);
        s.sync();
        return ReadAppSettings(s);
    }
    QTemporaryDir dir_;
};

TEST_F(Settings, AbsentValuesAreTheDefaultsWithoutALine)
{
    const LoadedSettings s = read({});
    EXPECT_TRUE(s.problems.isEmpty());
    EXPECT_EQ(s.values.serviceHotKeyLetter, QLatin1Char('S'));
    EXPECT_EQ(s.values.writeOpenGuard, limer::kDefaultWriteOpenGuard);
    EXPECT_EQ(s.values.writeCloseGuard, limer::kDefaultWriteCloseGuard);
    EXPECT_EQ(s.values.defaultNetPassword, QStringLiteral("dvr59031642"));
}

TEST_F(Settings, UsableValuesAreTaken)
{
    const LoadedSettings s = read({{"serviceHotKeyLetter", QStringLiteral("k")},
                                   {"writeOpenGuard", QStringLiteral("0x11223344")},
                                   {"writeCloseGuard", QStringLiteral("287454020")},
                                   {"defaultNetPassword", QStringLiteral("пароль 1")}});
    EXPECT_TRUE(s.problems.isEmpty());
    EXPECT_EQ(s.values.serviceHotKeyLetter, QLatin1Char('K'));
    EXPECT_EQ(s.values.writeOpenGuard, 0x11223344u);
    EXPECT_EQ(s.values.writeCloseGuard, 287454020u);
    EXPECT_EQ(s.values.defaultNetPassword, QStringLiteral("пароль 1"));
}

TEST_F(Settings, AnUnquotedCommaInTheFileIsPartOfTheValue)
{
    QFile file(dir_.filePath(QStringLiteral("hand.conf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\ndefaultNetPassword=bad,pass\nwriteOpenGuard=1,2\n");
    file.close();
    const QSettings settings(file.fileName(), QSettings::IniFormat);
    const LoadedSettings s = ReadAppSettings(settings);
    EXPECT_EQ(s.values.defaultNetPassword, QStringLiteral("bad,pass"));
    ASSERT_EQ(s.problems.size(), 1);
    EXPECT_TRUE(s.problems[0].contains(QStringLiteral("writeOpenGuard")));
}

TEST_F(Settings, EachUnusableValueFallsBackWithOneLine)
{
    struct Case {
        const char* key;
        QVariant value;
    };
    const Case cases[] = {
        {"serviceHotKeyLetter", QStringLiteral("SS")},
        {"serviceHotKeyLetter", QStringLiteral("1")},
        {"serviceHotKeyLetter", QStringLiteral("Ж")},
        {"writeOpenGuard", QStringLiteral("0xZZ")},
        {"writeCloseGuard", QStringLiteral("-7")},
        {"defaultNetPassword", QString()},
        {"defaultNetPassword", QStringLiteral("密码密码")},  // not in the instrument's code page
        {"defaultNetPassword", QString(33, QLatin1Char('p'))},
    };
    const AppSettings defaults;
    for (const Case& c : cases) {
        const LoadedSettings s = read({{c.key, c.value}});
        ASSERT_EQ(s.problems.size(), 1) << c.key << " " << c.value.toString().toStdString();
        EXPECT_TRUE(s.problems[0].startsWith(QStringLiteral("ОШИБКА! Неверное значение настройки ")
                                             + QString::fromLatin1(c.key)))
            << s.problems[0].toStdString();
        EXPECT_EQ(s.values.serviceHotKeyLetter, defaults.serviceHotKeyLetter);
        EXPECT_EQ(s.values.writeOpenGuard, defaults.writeOpenGuard);
        EXPECT_EQ(s.values.writeCloseGuard, defaults.writeCloseGuard);
        EXPECT_EQ(s.values.defaultNetPassword, defaults.defaultNetPassword);
        if (QLatin1String(c.key) == QLatin1String("defaultNetPassword")) {
            EXPECT_FALSE(s.problems[0].contains(defaults.defaultNetPassword));
            if (!c.value.toString().isEmpty()) {
                EXPECT_FALSE(s.problems[0].contains(c.value.toString()));
            }
        }
    }
}

class SettingsInWindow : public AppFixture {};

TEST_F(SettingsInWindow, AFallbackLineIsTheFirstLineAndThePasswordIsUsed)
{
    LoadedSettings settings;
    settings.values.defaultNetPassword = QStringLiteral("secret-42");
    settings.problems << QStringLiteral("ОШИБКА! Неверное значение настройки serviceHotKeyLetter, используется S");
    startWindow({}, settings);
    EXPECT_EQ(messages(), settings.problems);
    EXPECT_EQ(control<QLineEdit>("EditPassw")->text(), QStringLiteral("secret-42"));
    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("secret-42")));
}

TEST_F(SettingsInWindow, TheGuardsOfTheSettingsOpenAndCloseEveryWrite)
{
    LoadedSettings settings;
    settings.values.writeOpenGuard = 0x11223344;
    settings.values.writeCloseGuard = 0x55667788;
    startWindow({}, settings);
    limer::SimInstrument::Options o;
    o.openGuard = settings.values.writeOpenGuard;
    o.closeGuard = settings.values.writeCloseGuard;
    auto instrument = std::make_shared<limer::SimInstrument>(o);
    transport_->add(instrument, "sim:0");
    tick();

    control<QLineEdit>("EditDeviceNumber")->setText(QStringLiteral("77"));
    control<QPushButton>("ButtonDeviceNumberWrite")->click();
    ASSERT_TRUE(waitForIdle());
    const auto sent = instrument->received();
    ASSERT_EQ(sent.size(), 4u);  // the sequence and the read-back
    EXPECT_EQ(sent[0][1], limer::cmdWriteOpen);
    EXPECT_EQ(limer::GetU32(sent[0], 2), 0x11223344u);
    EXPECT_EQ(sent[2][1], limer::cmdWriteClose);
    EXPECT_EQ(limer::GetU32(sent[2], 2), 0x55667788u);
    EXPECT_EQ(sent[3][1], limer::cmdReadParam);
    EXPECT_EQ(instrument->param(limer::paramDeviceNumber), 77);
}

TEST(CommandLineSimulate, TakenWithOrWithoutASerial)
{
    struct Case {
        QStringList args;
        bool simulate;
        QString serial;
        QStringList rest;
    };
    const QString prog = QStringLiteral("limer-config");
    const Case cases[] = {
        {{prog}, false, QStringLiteral("18000001"), {prog}},
        {{prog, QStringLiteral("--simulate")}, true, QStringLiteral("18000001"), {prog}},
        {{prog, QStringLiteral("--simulate=17ABCDEF"), QStringLiteral("--event-log"), QStringLiteral("x")},
         true,
         QStringLiteral("17ABCDEF"),
         {prog, QStringLiteral("--event-log"), QStringLiteral("x")}},
        {{prog, QStringLiteral("--"), QStringLiteral("--simulate")},
         false,
         QStringLiteral("18000001"),
         {prog, QStringLiteral("--"), QStringLiteral("--simulate")}},
        {{prog, QStringLiteral("--simulated")},
         false,
         QStringLiteral("18000001"),
         {prog, QStringLiteral("--simulated")}},
    };
    for (const Case& c : cases) {
        CommandLine line;
        QStringList args = c.args;
        TakeSimulateOption(args, line);
        EXPECT_EQ(line.simulate, c.simulate) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.simulateSerial, c.serial) << c.args.join(' ').toStdString();
        EXPECT_EQ(args, c.rest) << c.args.join(' ').toStdString();
    }
}

}  // namespace
