// The program's command line: --simulate[=SERIAL], --report-trace FILE,
// --event-log FILE, --help, --version.
#pragma once

#include <QString>
#include <QStringList>

inline const char* const kDefaultSimulatedSerial = "18000001";  // series 24

struct CommandLine {
    bool simulate = false;
    QString simulateSerial = QString::fromLatin1(kDefaultSimulatedSerial);
    QString reportTracePath;
    QString eventLogPath;
};

// Takes --simulate and --simulate=SERIAL out of args (a parser cannot take
// an option whose value is optional) and notes them in line.
void TakeSimulateOption(QStringList& args, CommandLine& line);
