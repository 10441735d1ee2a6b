// limerctl's commands: each is one class with its own options, registered in
// the one table of Commands(), from which the command line and --help take
// them. A new command is a Command in a command_NAME.cpp of its own, a row
// in the table, and its words in the manual page and the completions
// (documentation_test holds those to the table).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/simulation.h"

namespace CLI {
class App;
}

namespace limer::cli {

class Session;

// The options every command takes.
struct GlobalOptions {
    std::string serial;  // --serial
    std::string path;  // --path
    std::string tracePath;  // --report-trace
    bool json = false;
    bool simulate = false;  // --simulate given
    std::vector<SimulatedInstrument> simulated;  // what --simulate asked for
};

class Command {
public:
    virtual ~Command() = default;
    // Adds the command's own options and arguments to its part of the
    // command line.
    virtual void declare(CLI::App& command) = 0;
    // Runs the command; the exit status. What the command line alone can
    // refuse is refused before the first report.
    virtual int run(Session& session) = 0;
};

struct CommandEntry {
    const char* name;
    const char* summary;  // one line, for --help
    std::unique_ptr<Command> (*make)();
};

// Every command, in the order --help lists them.
std::span<const CommandEntry> Commands();

std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeReadCommand();
std::unique_ptr<Command> MakeApplyCommand();
std::unique_ptr<Command> MakeClockCommand();
std::unique_ptr<Command> MakeEraseCommand();
std::unique_ptr<Command> MakeInitialiseCommand();
std::unique_ptr<Command> MakeHelpCommand();

}  // namespace limer::cli
