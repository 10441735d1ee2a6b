// The program's command line: --simulate[=SERIAL], --report-trace FILE,
// --event-log FILE, --help, --version.
#pragma once

#include <QString>
#include <QStringList>

#include "device/sim_instrument.h"

struct CommandLine {
    bool simulate = false;
    QString simulateSerial = QString::fromLatin1(limer::kDefaultSimulatedSerial);
    QString reportTracePath;
    QString eventLogPath;
};

// Takes --simulate and --simulate=SERIAL out of args (a parser cannot take
// an option whose value is optional) and notes them in line.
void TakeSimulateOption(QStringList& args, CommandLine& line);
