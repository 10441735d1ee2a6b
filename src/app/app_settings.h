// The program's four settings, read through QSettings and never written.
// A value that cannot be used falls back to its default with one line for
// the event log.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "device/guards.h"

class QSettings;

struct AppSettings {
    QChar serviceHotKeyLetter{u'S'};
    std::uint32_t writeOpenGuard = limer::kDefaultWriteOpenGuard;
    std::uint32_t writeCloseGuard = limer::kDefaultWriteCloseGuard;
    QString defaultNetPassword = QString::fromLatin1(limer::kDefaultNetPassword);
};

struct LoadedSettings {
    AppSettings values;
    QStringList problems;  // event-log lines for values that fell back
};

inline const char* const kSettingsOrganization = "LIMER";
inline const char* const kSettingsApplication = "limer-config";

// Decimal or 0x-prefixed hexadecimal, 32 bits unsigned.
std::optional<std::uint32_t> ParseGuardValue(const QString& text);
// One Latin letter, either case; returned in upper case.
std::optional<QChar> ParseHotKeyLetter(const QString& text);

LoadedSettings ReadAppSettings(const QSettings& settings);
// From the user's settings of organization LIMER, application limer-config.
LoadedSettings ReadAppSettings();
