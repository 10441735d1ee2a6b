// Profiles end to end: what read writes, apply takes (the password left out
// means the instrument's own); calibration goes only to the instrument it
// was read from unless the operator says otherwise; a profile with nothing
// in it is refused; every mistake in a profile is named with its line, in
// one run; and a file that is no profile is refused with the system's words.
#include <gtest/gtest.h>

#include "limerctl_fixture.h"

namespace {

using namespace limerctl_test;

// Reads a profile without --with-password, applies it to one simulated instrument and then to a
// station of two. It checks that the stored password never appears in the output or the trace.
TEST_F(Limerctl, ProfileReadWithoutThePasswordAppliesAndKeepsTheInstrumentsOwn)
{
    // Used only to show that this value is absent from every output and from the trace.
    const std::string stored = "dvr59031642";  // the simulated instrument's
    ASSERT_EQ(run("read --simulate -o plain.toml").status, 0);
    const std::string profile = read("plain.toml");
    EXPECT_NE(profile.find("# The network password is not in this file: apply keeps the instrument's own."),
              std::string::npos)
        << profile;

    const Outcome r = run("apply plain.toml --simulate --report-trace trace.txt");
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.err.find("Запись настроек для Wi-Fi успешно выполнена"), std::string::npos) << r.err;
    // The password went back as it was read, and nowhere else.
    const std::string trace = read("trace.txt");
    // The write of parameter 62 (0x3e) shows its four value bytes masked as asterisks. Exactly one
    // such line means the password was sent back once.
    EXPECT_EQ(Count(trace, "> 00 06 3e 00 ** ** ** **"), 1u) << trace;  // parameter 62, masked
    for (const std::string& text : {r.all(), trace})
        EXPECT_EQ(text.find(stored), std::string::npos) << text;

    // The station does the same for each instrument.
    const Outcome station = run("apply plain.toml --each --simulate=18000001,18000002");
    EXPECT_EQ(station.status, 0) << station.all();
    // Each configured instrument gets one "  done  " line on standard output, so two simulated
    // serials give a count of 2.
    EXPECT_EQ(Count(station.out, "  done  "), 2u) << station.all();
}

TEST_F(Limerctl, CalibrationGoesOnlyToTheInstrumentItWasReadFrom)
{
    ASSERT_EQ(run("read --calibration --with-password --simulate=18000001 -o own.toml").status, 0);
    const std::string own = read("own.toml");
    // This serial line ties [calibration] and [instrument] to 18000001. The refusals below compare
    // it with the serial of the instrument that is present.
    EXPECT_NE(own.find("\nserial = \"18000001\"\n"), std::string::npos) << own;
    // A hand-made [instrument] section names no instrument at all.
    write("number.toml", "format = \"limer-profile\"\nversion = 1\n\n[instrument]\nnumber = 7\n");

    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    // A matching serial is applied. Another serial is refused unless --copy-calibration is given.
    // number.toml names no serial and is refused. The station (--each) writes calibration only
    // with --copy-calibration.
    const Case cases[] = {
        {"apply own.toml --simulate=18000001", 0, "Запись номера прибора успешно выполнена"},
        {"apply own.toml --simulate=18000077", 2,
         "own.toml:6: [calibration] and [instrument] belong to instrument 18000001, not to 18000077; "
         "--copy-calibration writes it anyway"},
        {"apply own.toml --simulate=18000077 --copy-calibration", 0, "Запись номера прибора успешно выполнена"},
        {"apply number.toml --simulate", 2,
         "number.toml: [instrument] belongs to one instrument, and this profile names none (no serial key); "
         "--copy-calibration writes it anyway"},
        {"apply own.toml --each --simulate=18000001", 2,
         "own.toml: [calibration] belongs to one instrument; the station writes it only with --copy-calibration"},
        {"apply own.toml --each --copy-calibration --simulate=18000005,18000006", 0,
         "station: 2 configured, 0 failed, 0 skipped"},
    };
    for (const Case& c : cases) {
        // Without this removal, a refused case would read the trace left behind by the successful
        // case before it and fail the emptiness check.
        std::filesystem::remove(path("trace.txt"));
        const Outcome r = run(std::string(c.args) + " --report-trace trace.txt");
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.all();
        EXPECT_NE(r.all().find(c.says), std::string::npos) << c.args << "\n" << r.all();
        if (c.status == 2) {
            // A refusal with status 2 must happen before any exchange with the instrument. A
            // missing trace file reads as "" as well.
            EXPECT_EQ(read("trace.txt"), "") << c.args;
        }
    }
}

TEST_F(Limerctl, ProfileWithNothingToDoIsRefused)
{
    // Only the format and version keys, so there is nothing to apply.
    write("empty.toml", "format = \"limer-profile\"\nversion = 1\n");
    for (const char* args : {"apply empty.toml --simulate", "apply empty.toml --each --record r.csv --simulate"}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.all();
        EXPECT_NE(r.err.find("empty.toml: the profile holds no settings"), std::string::npos) << args << r.all();
        // The station's record stays empty or absent, so a refused profile adds no instrument row.
        EXPECT_EQ(read("r.csv"), "") << args;
    }
}

// Puts five mistakes into a good profile at different lines. Then it checks that one run reports
// them, with every line of standard error tagged with the file and its line, in file order.
TEST_F(Limerctl, EveryMistakeOfAProfileIsNamedInOneRun)
{
    std::string text = goodProfile();
    text = Replace(text, "t_min = -30", "t_min = 61");
    text = Replace(text, "rh_max = 100", "rh_max = \"lots\"");
    text = Replace(text, "port = 8888", "port = 65536");
    text = Replace(text, "[wifi]\n", "[wifi]\nchannel = 6\n");
    // Appended last, so its mistake carries the highest line number.
    text += "\n[instrument]\nnumber = \"12.5\"\n";
    write("bad.toml", text);
    const Outcome r = run("apply bad.toml --simulate --report-trace trace.txt");
    EXPECT_EQ(r.status, 2) << r.all();
    EXPECT_EQ(read("trace.txt"), "");
    const char* const expected[] = {
        "[logger] t_min: ОШИБКА! Минимальный критический уровень для температуры задан неправильно",
        "[logger] rh_max: 'lots' is not a valid floating point value",
        "unknown key channel in [wifi]",
        "[instrument] number: '12.5' is not a valid integer value",
    };
    for (const char* e : expected)
        EXPECT_NE(r.err.find(e), std::string::npos) << e << "\n" << r.err;
    // Each with its file and line, in the order of the file.
    std::vector<int> lines;
    // Every error line must begin with "bad.toml:". atoi after those 9 characters reads the line
    // number: "bad.toml:12: ..." gives 12.
    for (const std::string& line : Lines(r.err)) {
        ASSERT_EQ(line.rfind("bad.toml:", 0), 0u) << line;
        lines.push_back(std::atoi(line.c_str() + 9));
    }
    // Sorted numbers mean the mistakes come in the order of the file, not grouped by kind.
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << r.err;

    // So many that they would bury the first: the count of the rest instead.
    std::string many = "format = \"limer-profile\"\nversion = 1\n[logger]\n";
    // Writes 40 unknown keys. At most 22 lines of output means the report is cut short, yet the
    // first mistake is still named and a closing line counts the rest.
    for (int i = 0; i < 40; ++i)
        many += "bad" + std::to_string(i) + " = 1\n";
    write("many.toml", many);
    const Outcome m = run("apply many.toml --simulate");
    EXPECT_EQ(m.status, 2);
    EXPECT_LE(Lines(m.err).size(), 22u) << m.err;
    EXPECT_NE(m.err.find("unknown key bad0 in [logger]"), std::string::npos) << m.err;
    EXPECT_NE(m.err.find("more mistakes not shown"), std::string::npos) << m.err;
}

TEST_F(Limerctl, FileThatIsNoProfileIsRefusedWithTheSystemsWords)
{
    std::filesystem::create_directory(path("folder"));
    // The 1 << 20 = 1048576 characters of the comment alone push the file past 1 MiB.
    write("big.toml", "format = \"limer-profile\"\nversion = 1\n# " + std::string(1 << 20, 'x') + "\n");
    // Saves the JSON output of read, so that apply can be shown to recognise it and turn it away.
    write("read.json", run("read --json --simulate").out);
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"apply missing.toml --simulate", "missing.toml: cannot be read: No such file or directory"},
        {"apply folder --simulate", "folder: cannot be read: Is a directory"},
        {"apply big.toml --simulate", "big.toml: larger than 1 MiB; no profile is that large"},
#if !defined(_WIN32)
        {"apply /dev/zero --simulate", "/dev/zero: larger than 1 MiB; no profile is that large"},
#endif
        {"apply read.json --simulate",
         "read.json: JSON, not a profile: the output of --json is for reading; apply takes the TOML that read "
         "writes"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        // Every file that is not a profile ends with status 2 and a message that names the file.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.all();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.all();
    }
}

}  // namespace
