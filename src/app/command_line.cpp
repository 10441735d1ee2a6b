#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFile>

namespace {

const QString kSimulateHelp = QStringLiteral(
    "Work with a simulated instrument instead of USB; --simulate=SERIAL sets its USB serial number "
    "(default %1, series 24).");

bool IsHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

QString CannotOpen(const char* what, const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        return {};
    return QStringLiteral("cannot open the %1 file %2: %3").arg(QLatin1String(what), path, file.errorString());
}

}  // namespace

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

QString ParseCommandLine(QStringList args, CommandLine& line)
{
    TakeSimulateOption(args, line);
    QCommandLineParser parser;
    AddCommandLineOptions(parser);
    if (!parser.parse(args))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().front());
    const QString& serial = line.simulateSerial;
    if (line.simulate && (serial.size() < 2 || !IsHexDigit(serial[0]) || !IsHexDigit(serial[1])))
        return QStringLiteral("the simulated serial number must begin with two hexadecimal digits (the series): %1")
            .arg(serial);
    line.reportTracePath = parser.value(QStringLiteral("report-trace"));
    line.eventLogPath = parser.value(QStringLiteral("event-log"));
    return {};
}

QString CheckRequestedFiles(const CommandLine& line)
{
    if (!line.eventLogPath.isEmpty())
        if (QString error = CannotOpen("event log", line.eventLogPath); !error.isEmpty())
            return error;
    if (!line.reportTracePath.isEmpty())
        return CannotOpen("report trace", line.reportTracePath);
    return {};
}
