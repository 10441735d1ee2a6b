/*
 * Reads the program's settings through QSettings into AppSettings, starting from the struct's
 * defaults. Each key that is present goes through its own check. A value that fails the check
 * keeps the default and adds one event-log line that names the key and what is used instead. A key
 * that is absent keeps its default and adds no line.
 */
#include "app/app_settings.h"

#include <QSettings>

#include "device/packed_text.h"

namespace {

QString FallbackLine(const QString& key, const QString& used)
{
    // The line names the key and, as used, a description of the fallback value, never the rejected
    // text.
    return QStringLiteral("ОШИБКА! Неверное значение настройки %1, используется %2").arg(key, used);
}

QString GuardText(std::uint32_t v)
{
    // Eight upper-case hex digits after 0x; for example, 31 gives "0x0000001F".
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// A password the Wi-Fi page can hold and send: not empty, and at most one
// parameter block once encoded for the instrument.
bool UsablePassword(const QString& text)
{
    if (text.isEmpty())
        return false;
    const auto bytes = limer::Utf8ToCp1251(text.toStdString());
    // An empty conversion result, or more bytes than one name block holds, makes the password
    // unusable.
    return bytes && bytes->size() <= limer::kNameBlockBytes;
}

}  // namespace

std::optional<std::uint32_t> ParseGuardValue(const QString& text)
{
    const QString t = text.trimmed();
    // Signs are refused before toUInt sees them, so "+5" and "-1" give nothing.
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        return std::nullopt;
    bool ok = false;
    uint value = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        // "0x" with nothing after it, or with a sign after it, gives nothing.
        if (digits.isEmpty() || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
            return std::nullopt;
        value = digits.toUInt(&ok, 16);
    } else {
        value = t.toUInt(&ok, 10);
    }
    // toUInt fails on stray characters and on values that do not fit in 32 bits, for example
    // "4294967296" or "0x1G".
    if (!ok)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<QChar> ParseHotKeyLetter(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() != 1)
        return std::nullopt;
    // The letter is upper-cased before the range check, so "s" gives 'S'. A non-Latin letter is
    // outside A to Z and is refused.
    const QChar c = t.at(0).toUpper();
    if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
        return std::nullopt;
    return c;
}

LoadedSettings ReadAppSettings(const QSettings& settings)
{
    LoadedSettings out;
    AppSettings& v = out.values;
    // defaults supplies the value that each fallback line names.
    const AppSettings defaults;

    auto text = [&](const char* key) -> std::optional<QString> {
        if (!settings.contains(QLatin1String(key)))
            return std::nullopt;
        const QVariant value = settings.value(QLatin1String(key));
        // An unquoted comma in the file makes QSettings read a list; the
        // comma was part of the value (a password may well hold one).
        if (value.typeId() == QMetaType::QStringList)
            return value.toStringList().join(QLatin1Char(','));
        return value.toString();
    };

    if (auto t = text("serviceHotKeyLetter")) {
        if (auto letter = ParseHotKeyLetter(*t))
            v.serviceHotKeyLetter = *letter;
        else
            out.problems << FallbackLine(QStringLiteral("serviceHotKeyLetter"), QString(defaults.serviceHotKeyLetter));
    }
    if (auto t = text("writeOpenGuard")) {
        if (auto g = ParseGuardValue(*t))
            v.writeOpenGuard = *g;
        else
            out.problems << FallbackLine(QStringLiteral("writeOpenGuard"), GuardText(defaults.writeOpenGuard));
    }
    if (auto t = text("writeCloseGuard")) {
        if (auto g = ParseGuardValue(*t))
            v.writeCloseGuard = *g;
        else
            out.problems << FallbackLine(QStringLiteral("writeCloseGuard"), GuardText(defaults.writeCloseGuard));
    }
    if (auto t = text("defaultNetPassword")) {
        // The password itself never goes into the log, neither the bad one
        // nor the default.
        if (UsablePassword(*t))
            v.defaultNetPassword = *t;
        else
            out.problems << FallbackLine(QStringLiteral("defaultNetPassword"), QStringLiteral("значение по умолчанию"));
    }
    return out;
}

LoadedSettings ReadAppSettings()
{
    // Uses the organization and application names declared in the header, so every call reads the
    // same user store.
    const QSettings settings(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication));
    return ReadAppSettings(settings);
}
