// The program's command line: --simulate[=SERIAL], --report-trace FILE,
// --event-log FILE, --help, --version. Everything here works without a
// display, so that a wrong command line is answered on the terminal.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "device/sim_instrument.h"

class QCommandLineParser;

// The status a command line that cannot be used exits with.
inline constexpr int kCommandLineErrorStatus = 2;

struct CommandLine {
    bool simulate = false;
    QString simulateSerial = QString::fromLatin1(limer::kDefaultSimulatedSerial);
    QString reportTracePath;
    QString eventLogPath;
};

// Takes --simulate and --simulate=SERIAL out of args (a parser cannot take
// an option whose value is optional) and notes them in line.
void TakeSimulateOption(QStringList& args, CommandLine& line);

// Parses the whole command line (args[0] is the program) into line, Qt's
// own options (-platform offscreen, -style fusion, ...) left to Qt. Returns
// the one line to print when it cannot be used (an unknown option, an
// argument, a simulated serial whose first two characters are no
// hexadecimal digits), or an empty string.
QString ParseCommandLine(QStringList args, CommandLine& line);

// Opens the files the operator asked for, for appending, and closes them
// again: a file that cannot be kept must stop the program before its window
// opens, not leave it running without the file. Returns the one line that
// names the file and the system's reason, or an empty string.
QString CheckRequestedFiles(const CommandLine& line);

// The usage text of --help (the parser's own).
void AddCommandLineOptions(QCommandLineParser& parser);

// Why the window cannot open on this system, or an empty string. On X11 and
// Wayland systems a window needs a display (DISPLAY, WAYLAND_DISPLAY, or
// -display) unless a platform that needs none is asked for (-platform or
// QT_QPA_PLATFORM, for example offscreen); without one Qt would abort.
QString MissingDisplay(const QStringList& args, const QProcessEnvironment& env);
