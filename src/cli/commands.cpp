/*
 * Lists each command once, in the order that help shows them and CommandNames joins them: the
 * subcommand name, its one-line summary and the factory that makes its Command. The table is
 * static, so the returned span stays valid for the whole program.
 */
#include "cli/command.h"

namespace limer::cli {

std::span<const CommandEntry> Commands()
{
    // clang-format off
    static const CommandEntry table[] = {
        {"list", "List the instruments present: path, product, serial, series", MakeListCommand},
        {"read", "Read one instrument's settings into a profile", MakeReadCommand},
        {"apply", "Apply a profile to an instrument, or to each one plugged in (--each)", MakeApplyCommand},
        {"clock", "Show the instrument's clock and its offset from the computer's", MakeClockCommand},
        {"erase", "Erase the data logger memory (needs --yes)", MakeEraseCommand},
        {"initialise", "Initialise the instrument with the factory defaults (needs --yes)", MakeInitialiseCommand},
        {"help", "Show the help of limerctl or of one command", MakeHelpCommand},
    };
    // clang-format on
    return table;
}

}  // namespace limer::cli
