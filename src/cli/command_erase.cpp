// limerctl erase and limerctl initialise: the two commands that destroy
// data on the instrument, each only with --yes.
#include <CLI/CLI.hpp>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/operations.h"
#include "cli/session.h"

namespace limer::cli {

namespace {

// One class serves both destructive commands; only the --yes help text and the operation called on
// the opened link differ.
class DestructiveCommand : public Command {
public:
    using Operation = int (*)(DeviceLink&, const LineSink&);
    // yesHelp_ keeps only the pointer, so the text must outlive the command; both factories pass
    // string literals.
    DestructiveCommand(const char* yesHelp, Operation operation) : yesHelp_(yesHelp), operation_(operation) {}

    void declare(CLI::App& command) override { command.add_flag("--yes", yes_, yesHelp_); }

    int run(Session& session) override
    {
        // Without --yes nothing is opened: the refusal ends with kExitBadInput before any contact
        // with an instrument.
        if (!yes_) {
            session.out().message("This destroys data on the instrument; give --yes to go ahead");
            return session.out().finish(kExitBadInput);
        }
        InstrumentEntry instrument;
        if (const int status = session.openInstrument(&instrument))
            return session.finish(status);
        // The operation's own status becomes the command's.
        return session.finish(operation_(session.link(), session.out().sink()));
    }

private:
    const char* yesHelp_;
    Operation operation_;
    bool yes_ = false;
};

}  // namespace

// Each factory pairs a help text with the operation that --yes confirms.
std::unique_ptr<Command> MakeEraseCommand()
{
    return std::make_unique<DestructiveCommand>("Yes, erase every record in the instrument", EraseInstrument);
}

std::unique_ptr<Command> MakeInitialiseCommand()
{
    return std::make_unique<DestructiveCommand>("Yes, overwrite the instrument number and calibration",
                                                InitialiseInstrument);
}

}  // namespace limer::cli
