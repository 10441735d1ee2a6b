// limerctl help [COMMAND]: what --help says, for those who type it as a word.
#include <CLI/CLI.hpp>

#include "cli/command.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/session.h"

namespace limer::cli {

namespace {

class HelpCommand : public Command {
public:
    void declare(CLI::App& command) override
    {
        command.add_option("COMMAND", command_, "The command to tell about (default: all of limerctl)");
    }

    // HelpText returns the whole help when command_ is empty, and an empty string only when no
    // subcommand has that name, which is the one case refused here.
    int run(Session& session) override
    {
        const std::string text = HelpText(session.commandLine(), command_);
        if (text.empty()) {
            session.out().message("unknown command " + command_ + "; the commands are: " + CommandNames());
            return session.out().finish(kExitBadInput);
        }
        // Returns the status without session.finish, with kExitFailed when the text cannot be
        // printed; no instrument is involved.
        return session.out().print(text) ? kExitDone : kExitFailed;
    }

private:
    std::string command_;
};

}  // namespace

std::unique_ptr<Command> MakeHelpCommand() { return std::make_unique<HelpCommand>(); }

}  // namespace limer::cli
