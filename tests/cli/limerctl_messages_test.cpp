// Every mistake on the command line gets one plain line naming what was
// wrong and what there is instead.
#include <gtest/gtest.h>

#include "limerctl_fixture.h"

namespace {

using namespace limerctl_test;

// Each case runs the built limerctl once in the fixture's directory and checks three things: the
// exit status, a phrase somewhere in the output, and, for status 2 only, that standard error stays
// short.
TEST_F(Limerctl, MistakesAreNamedWithWhatThereIsInstead)
{
    // Writes good.toml, which the --count cases name as their profile, so that those runs have a
    // real file to open.
    goodProfile();
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    // A case's says is matched as a substring, so it may give only the start of a longer message;
    // for example, the --json case expects the command list only up to read.
    const Case cases[] = {
        {"lsit", 2, "unknown command lsit; the commands are: list, read, apply, clock, erase, initialise, help"},
        {"--json lsit --simulate", 2, "unknown command lsit; the commands are: list, read"},
        {"-V", 2, "-V: unknown option (--version prints the version)"},
        {"", 2, "a command is required; the commands are: list, read, apply"},
        {"apply good.toml --each --count 0 --simulate", 2,
         "--count: N is the number of instruments to configure: a whole number from 1 up, not 0"},
        {"apply good.toml --each --count -3 --simulate", 2, "a whole number from 1 up, not -3"},
        {"read --simulate=18000001,18000002 --serial 99", 3,
         "No instrument with serial 99; present: 18000001 (sim:0), 18000002 (sim:1)"},
        {"read --simulate=18000001,18000002 --path sim:7", 3, "No instrument with path sim:7; present: 18000001"},
        {"read wifi --simulate=17000001", 1, "ОШИБКА! У прибора ЛИМЕР 23-й серии нет Wi-Fi"},
        {"read --simulate=XY000001", 2,
         "--simulate: the serial number must begin with two hexadecimal digits (the series): XY000001"},
        {"read --simulate=18000001:latency=soon", 2, "--simulate: latency needs milliseconds from 0 to 10000"},
        {"--version", 0, "limerctl 1.0.0"},
        {"help", 0, "Usage: limerctl [OPTIONS] SUBCOMMAND"},
        {"help apply", 0, "Usage: limerctl apply [OPTIONS] PROFILE"},
        {"help lsit", 2, "unknown command lsit; the commands are: list"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.all();
        // all() is standard output followed by standard error, so the phrase may appear in either
        // stream.
        EXPECT_NE(r.all().find(c.says), std::string::npos) << c.args << "\n" << r.all();
        // One plain line, not a page of help or a number of 300 digits.
        if (c.status == 2) {
            // Lines drops a trailing CR, so Windows output counts the same. A limit of three lines
            // and 400 bytes rules out a help page or an echoed overlong number.
            EXPECT_LE(Lines(r.err).size(), 3u) << c.args << "\n" << r.err;
            EXPECT_LT(r.err.size(), 400u) << c.args << "\n" << r.err;
        }
    }
}

}  // namespace
