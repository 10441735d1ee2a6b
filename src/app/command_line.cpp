/*
 * Turns the program's arguments into a CommandLine and checks them before any window exists.
 * ParseCommandLine first removes Qt's own options and then the --simulate forms, in that order,
 * and hands the rest to a QCommandLineParser. It then checks the simulated serial.
 * CheckRequestedFiles and MissingDisplay each return one printable reason, or an empty string. The
 * caller uses that string to stop the program early.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFile>
#include <algorithm>

namespace {

// The %1 placeholder is filled with the default simulated serial in AddCommandLineOptions.
const QString kSimulateHelp = QStringLiteral(
    "Work with a simulated instrument instead of USB; --simulate=SERIAL sets its USB serial number "
    "(default %1, series 24).");

// Only ASCII hex digits count, in either case.
bool IsHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Opening in append mode keeps any existing contents. The file closes when the QFile goes out of
// scope. An empty result means the open succeeded.
QString CannotOpen(const char* what, const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        return {};
    return QStringLiteral("cannot open the %1 file %2: %3").arg(QLatin1String(what), path, file.errorString());
}

// Qt's own options, which QApplication takes out of the command line itself
// (with one dash or two): those that take a value, and those that do not.
const char* const kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "style",         "stylesheet", "session",
    "display",     "geometry",           "title",         "name",       "visual"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Starts at index 1 to skip the program name and stops at "--". A value option is removed together
// with its value only when a value follows. Without one, the option stays, and the parser later
// reports it as unknown.
void TakeQtOptions(QStringList& args)
{
    for (qsizetype i = 1; i < args.size();) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--"))
            break;
        // Accepts one dash or two; a plain argument gets an empty name and matches nothing.
        const QString name = a.startsWith(QLatin1String("--")) ? a.mid(2) : a.startsWith(u'-') ? a.mid(1) : QString();
        auto is = [&name](const char* option) { return name == QLatin1String(option); };
        if (std::any_of(std::begin(kQtValueOptions), std::end(kQtValueOptions), is) && i + 1 < args.size()) {
            args.remove(i, 2);
        } else if (std::any_of(std::begin(kQtFlags), std::end(kQtFlags), is) || name.startsWith(QLatin1String("style="))
                   || name.startsWith(QLatin1String("stylesheet="))
                   || name.startsWith(QLatin1String("qmljsdebugger="))) {
            args.removeAt(i);
        } else {
            ++i;
        }
    }
}

}  // namespace

// Every occurrence is removed, and the last "--simulate=" value wins. A bare "--simulate" keeps
// whatever serial is set so far. "--simulate=" with nothing after it sets an empty serial, which
// ParseCommandLine then refuses.
void TakeSimulateOption(QStringList& args, CommandLine& line)
{
    const QString plain = QStringLiteral("--simulate");
    const QString withValue = QStringLiteral("--simulate=");
    for (qsizetype i = 1; i < args.size();) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--"))
            break;  // what follows are no options
        if (a == plain) {
            line.simulate = true;
            args.removeAt(i);
        } else if (a.startsWith(withValue)) {
            line.simulate = true;
            line.simulateSerial = a.mid(withValue.size());
            args.removeAt(i);
        } else {
            ++i;
        }
    }
}

void AddCommandLineOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Configurator of ЛИМЕР USB data loggers."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(
        {QStringLiteral("simulate"), kSimulateHelp.arg(QString::fromLatin1(limer::kDefaultSimulatedSerial))});
    parser.addOption({QStringLiteral("report-trace"),
                      QStringLiteral("Append every report sent and received to FILE as hex lines (the network "
                                     "password masked)."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("event-log"), QStringLiteral("Append every event-log line to FILE (UTF-8)."),
                      QStringLiteral("FILE")});
}

// args is taken by value, so the caller's list keeps the options removed here.
QString ParseCommandLine(QStringList args, CommandLine& line)
{
    // Qt's options and --simulate are removed first so that the parser does not report them as
    // unknown.
    TakeQtOptions(args);
    TakeSimulateOption(args, line);
    QCommandLineParser parser;
    AddCommandLineOptions(parser);
    if (!parser.parse(args))
        return parser.errorText();
    // The program takes no positional arguments; the first one found is named in the message.
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().front());
    const QString& serial = line.simulateSerial;
    // Example: "--simulate=1A00" passes, while "--simulate=G1" or "--simulate=1" fails. Without
    // --simulate the serial is not checked.
    if (line.simulate && (serial.size() < 2 || !IsHexDigit(serial[0]) || !IsHexDigit(serial[1])))
        return QStringLiteral("the simulated serial number must begin with two hexadecimal digits (the series): %1")
            .arg(serial);
    // Options that were not given leave the paths empty, which CheckRequestedFiles takes as not
    // wanted.
    line.reportTracePath = parser.value(QStringLiteral("report-trace"));
    line.eventLogPath = parser.value(QStringLiteral("event-log"));
    return {};
}

QString CheckRequestedFiles(const CommandLine& line)
{
    // The event log is checked first, so when both files fail, only its reason is reported.
    if (!line.eventLogPath.isEmpty())
        if (QString error = CannotOpen("event log", line.eventLogPath); !error.isEmpty())
            return error;
    if (!line.reportTracePath.isEmpty())
        return CannotOpen("report trace", line.reportTracePath);
    return {};
}

QString MissingDisplay(const QStringList& args, const QProcessEnvironment& env)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    QString platform = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    bool x11 = !env.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // Qt's own options, which it takes out of the command line itself.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("-platform") || a == QLatin1String("--platform"))
            platform = args.at(i + 1);
        else if (a == QLatin1String("-display") || a == QLatin1String("--display"))
            x11 = x11 || !args.at(i + 1).isEmpty();
    }
    // A list of platforms to try in turn: one that can start is enough.
    const QStringList wanted = platform.isEmpty() ? QStringList{} : platform.split(u';', Qt::SkipEmptyParts);
    // Each entry's name is the part before ':'. xcb needs X11, a name starting with wayland needs
    // Wayland, and any other name counts as able to start. For example, "wayland;xcb" with only
    // DISPLAY set passes through xcb. With no platform named, either display is enough.
    if (wanted.isEmpty() ? (x11 || wayland) : std::any_of(wanted.begin(), wanted.end(), [&](const QString& p) {
            const QString name = p.section(u':', 0, 0).trimmed();
            return name == QLatin1String("xcb") ? x11 : name.startsWith(QLatin1String("wayland")) ? wayland : true;
        }))
        return {};
    return QStringLiteral(
        "needs a graphical display and has none (DISPLAY and WAYLAND_DISPLAY are not set); "
        "limerctl works without one");
#else
    Q_UNUSED(args);
    Q_UNUSED(env);
    return {};
#endif
}
