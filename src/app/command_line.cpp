#include "app/command_line.h"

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
