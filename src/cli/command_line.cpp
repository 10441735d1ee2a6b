/*
 * Turns the arguments into an Invocation. --simulate is first taken out by hand, then a CLI11 app
 * is built with the global options and one subcommand per Commands() entry, and each Command
 * declares its own options onto its subcommand. MistakeBeforeCommand checks the words before the
 * command, then CLI11 parses; help, the version and every parse error set status and return with
 * no command. The simulation text is parsed only after a clean parse, and the object of the parsed
 * subcommand is moved into the result.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "cli/exit_status.h"

namespace limer::cli {

namespace {

// --simulate takes an optional value, which an argument parser would take
// from the next word; it is taken out of the arguments here.
std::optional<std::string> TakeSimulate(std::vector<std::string>& args)
{
    std::optional<std::string> value;
    for (auto it = args.begin(); it != args.end();) {
        // Words after "--" are left alone, for the parser to see.
        if (*it == "--")
            break;
        if (*it == "--simulate") {
            // A bare --simulate gives an empty text but keeps a value that an earlier --simulate=X
            // gave; a later --simulate=X replaces any earlier value, so the last =form wins.
            value = value.value_or(std::string{});
            it = args.erase(it);
        } else if (it->starts_with("--simulate=")) {
            value = it->substr(std::string("--simulate=").size());
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    return value;
}

struct GlobalOption {
    const char* name;
    bool takesValue;
};
constexpr GlobalOption kGlobalOptions[] = {
    {"--serial", true}, {"--path", true}, {"--report-trace", true}, {"--json", false},
    {"--help", false},  {"-h", false},    {"--version", false},
};

// Compares only the part before "=", so "--serial=123" finds --serial.
const GlobalOption* FindGlobal(const std::string& arg)
{
    const std::string name = arg.substr(0, arg.find('='));
    for (const GlobalOption& o : kGlobalOptions)
        if (name == o.name)
            return &o;
    return nullptr;
}

bool IsCommand(const std::string& word)
{
    for (const CommandEntry& c : Commands())
        if (word == c.name)
            return true;
    return false;
}

// Before the command word only global options may stand; the first word
// that is neither one of them nor its value is the command. A mistake
// there is named plainly, with what there is instead.
std::optional<std::string> MistakeBeforeCommand(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--")
            return std::nullopt;
        // A lone "-" is not taken as an option and is judged as a command word.
        if (a.size() > 1 && a[0] == '-') {
            const GlobalOption* o = FindGlobal(a);
            if (!o)
                return a + ": unknown option" + (a == "-V" || a == "-v" ? " (--version prints the version)" : "")
                       + "; limerctl --help lists them";
            // A value given as a separate word is skipped: in "--serial 123 list" the 123 is
            // passed over and list is the command.
            if (o->takesValue && a.find('=') == std::string::npos)
                ++i;
            continue;
        }
        if (IsCommand(a))
            return std::nullopt;
        return "unknown command " + a + "; the commands are: " + CommandNames();
    }
    // With no command word at all there is no mistake here; require_subcommand then raises the
    // RequiredError handled in ParseCommandLine.
    return std::nullopt;
}

const char* const kFooter =
    "Global option not listed above:\n"
    "  --simulate[=SERIAL[:OPTION...],...]\n"
    "      Work with simulated instruments instead of USB (default serial 18000001, series 24;\n"
    "      the first two characters, hexadecimal digits, give the series). With apply --each they\n"
    "      are plugged in one after another. Each answers a report after 1 ms each way, as over USB;\n"
    "      latency=MS sets another time. For testing, an OPTION makes one misbehave:\n"
    "      unplug-after=N (unplugged after N reports), no-access (cannot be opened),\n"
    "      ignore-writes (takes no written value).\n\n";

}  // namespace

std::string CommandNames()
{
    std::string names;
    for (const CommandEntry& c : Commands())
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

std::string HelpText(const CLI::App& app, const std::string& command)
{
    // App::help() of an app whose command was parsed tells about that command.
    if (command.empty())
        return app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
    // A filter that accepts every subcommand returns them all, parsed or not; the name must match
    // exactly.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        if (sub->get_name() == command)
            return sub->get_formatter()->make_help(sub, app.get_name() + " " + command, CLI::AppFormatMode::Normal);
    return {};
}

Invocation ParseCommandLine(std::vector<std::string> args)
{
    Invocation run;
    const std::optional<std::string> simulate = TakeSimulate(args);

    auto app = std::make_shared<CLI::App>(
        "Configures ЛИМЕР USB data loggers: reads and applies profiles, sets the clock, erases the log "
        "memory, provisions instruments one after another.",
        "limerctl");
    run.app = app;
    app->set_version_flag("--version", "limerctl " LIMER_VERSION);
    app->require_subcommand(1);
    // fallthrough lets a subcommand pass options it does not know to the main app, so global
    // options may also follow the command word.
    app->fallthrough();
    app->footer(kFooter + ExitStatusHelp());

    GlobalOptions& g = run.global;
    app->add_option("--serial", g.serial, "Work with the instrument of this USB serial number")->option_text("S");
    app->add_option("--path", g.path, "Work with the instrument at this device path")->option_text("P");
    app->add_option("--report-trace", g.tracePath,
                    "Append every report sent and received to FILE as hex lines (the network password masked)")
        ->option_text("FILE");
    app->add_flag("--json", g.json,
                  "Machine-readable output on standard output, for reading (apply takes the TOML profile)");

    // Each Command is kept alive here because declare bound CLI11 options to its fields; the
    // unparsed ones are dropped only when this function returns.
    std::vector<std::pair<CLI::App*, std::unique_ptr<Command>>> commands;
    for (const CommandEntry& entry : Commands()) {
        CLI::App* sub = app->add_subcommand(entry.name, entry.summary);
        auto command = entry.make();
        command->declare(*sub);
        commands.emplace_back(sub, std::move(command));
    }

    if (const auto mistake = MistakeBeforeCommand(args)) {
        std::cerr << *mistake << std::endl;
        run.status = kExitBadInput;
        return run;
    }
    try {
        // CLI11's vector overload of parse takes the arguments last first, hence the reversed
        // copy.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app->parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        // app->exit prints the help or the version and returns the status for it.
        run.status = app->exit(e);
        return run;
    } catch (const CLI::CallForAllHelp& e) {
        run.status = app->exit(e);
        return run;
    } catch (const CLI::CallForVersion& e) {
        run.status = app->exit(e);
        return run;
    } catch (const CLI::RequiredError& e) {
        // No parsed subcommand means the command word itself was missing; a RequiredError inside a
        // parsed one, such as apply without PROFILE, is printed by CLI11.
        if (app->get_subcommands().empty()) {
            std::cerr << "a command is required; the commands are: " << CommandNames() << "\n"
                      << "limerctl --help says more" << std::endl;
            run.status = kExitBadInput;
            return run;
        }
        app->exit(e);
        run.status = kExitBadInput;
        return run;
    } catch (const CLI::ParseError& e) {
        app->exit(e);
        run.status = kExitBadInput;
        return run;
    }

    // Parsed only after CLI11, so help and the version are answered even when the simulation text
    // is bad.
    g.simulate = simulate.has_value();
    if (simulate) {
        try {
            g.simulated = ParseSimulate(*simulate);
        } catch (const std::invalid_argument& e) {
            std::cerr << e.what() << std::endl;
            run.status = kExitBadInput;
            return run;
        }
    }
    for (auto& [sub, command] : commands)
        if (sub->parsed())
            run.command = std::move(command);
    return run;
}

}  // namespace limer::cli
