// limerctl's command line: the global options and the commands of the
// table, parsed with CLI11; help, the version and every mistake of the
// command line are answered here, before anything else happens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"

namespace limer::cli {

struct Invocation {
    GlobalOptions global;
    std::shared_ptr<CLI::App> app;  // kept for the help command
    std::unique_ptr<Command> command;  // null: end at once with status
    int status = 0;
};

// Parses the arguments (without the program's name). Help and the version
// go to standard output, mistakes to standard error.
Invocation ParseCommandLine(std::vector<std::string> args);

// The help of the command of that name, or of limerctl when empty; empty
// when no command has that name.
std::string HelpText(const CLI::App& app, const std::string& command);

// "list, read, apply, …": the commands' names.
std::string CommandNames();

}  // namespace limer::cli
