// The window's tests need a QApplication; they run offscreen and never read
// the user's settings.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

#include "app/app_settings.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
