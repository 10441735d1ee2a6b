// What the manual page, the README and the shell completions say of limerctl
// is what the program does: the exit statuses are the table --help prints,
// and every command and option of the command line is in the completions
// and the manual page. (The sources are not at hand under Wine.)
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/command_line.h"
#include "cli/exit_status.h"

namespace {

using namespace limer::cli;

std::string Source(const std::string& relative)
{
    std::ifstream in(std::string(LIMER_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_FALSE(s.str().empty()) << relative;
    return s.str();
}

// The roff of the manual page as words: escapes for dashes and quotes undone.
std::string Plain(std::string text)
{
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\\(aq)"), "'");
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    return text;
}

// status -> meaning, as the manual page's EXIT STATUS section lists them.
std::map<int, std::string> ManualStatuses(const std::string& manual)
{
    std::map<int, std::string> out;
    const auto from = manual.find(".SH EXIT STATUS\n");
    EXPECT_NE(from, std::string::npos);
    if (from == std::string::npos)
        return out;
    const auto to = manual.find("\n.SH ", from + 1);
    std::istringstream lines(manual.substr(from, to - from));
    int status = -1;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".B ", 0) == 0) {
            status = std::atoi(line.c_str() + 3);
            out[status];
        } else if (status >= 0 && !line.empty() && line[0] != '.') {
            out[status] += (out[status].empty() ? "" : " ") + Plain(line);
        } else if (line == ".TP") {
            status = -1;
        }
    }
    return out;
}

// status -> meaning, from the README's table of limerctl's exit statuses.
std::map<int, std::string> ReadmeStatuses(const std::string& readme)
{
    std::map<int, std::string> out;
    const std::regex row(R"(^\| `(\d)` \| (.*) \|$)");
    std::istringstream lines(readme);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            out[std::stoi(m[1])] = m[2];
    }
    return out;
}

TEST(Documentation, ExitStatusesAreOneTable)
{
    std::map<int, std::string> table;
    for (const ExitStatusMeaning& s : kExitStatuses)
        table[s.status] = s.meaning;
    EXPECT_EQ(ManualStatuses(Source("src/cli/limerctl.1")), table);
    EXPECT_EQ(ReadmeStatuses(Source("README.md")), table);
}

TEST(Documentation, EveryCommandAndOptionIsInTheCompletionsAndTheManual)
{
    const Invocation parsed = ParseCommandLine({"help"});
    ASSERT_TRUE(parsed.app);
    const std::string bash = Source("src/cli/limerctl.bash");
    const std::string fish = Source("src/cli/limerctl.fish");
    const std::string manual = Plain(Source("src/cli/limerctl.1"));

    auto checkOptions = [&](const CLI::App& app, const std::string& where) {
        for (const CLI::Option* o : app.get_options()) {
            for (const std::string& name : o->get_lnames()) {
                if (name == "help" || name == "version")
                    continue;
                EXPECT_NE(bash.find("--" + name), std::string::npos) << where << " --" << name << " in bash";
                EXPECT_NE(fish.find("-l " + name), std::string::npos) << where << " --" << name << " in fish";
                EXPECT_NE(manual.find("--" + name), std::string::npos) << where << " --" << name << " in the manual";
            }
        }
    };
    checkOptions(*parsed.app, "limerctl");
    for (const CommandEntry& c : Commands()) {
        const std::string name = c.name;
        EXPECT_NE(bash.find(" " + name), std::string::npos) << name << " in bash";
        EXPECT_NE(fish.find(" " + name), std::string::npos) << name << " in fish";
        EXPECT_TRUE(manual.find("\n.B " + name) != std::string::npos
                    || manual.find("\n.BR " + name) != std::string::npos)
            << name << " in the manual";
        checkOptions(*parsed.app->get_subcommand(name), name);
    }
    // --simulate is taken before CLI11 sees the command line.
    EXPECT_NE(bash.find("--simulate"), std::string::npos);
    EXPECT_NE(fish.find("-l simulate"), std::string::npos);
}

}  // namespace
#endif
