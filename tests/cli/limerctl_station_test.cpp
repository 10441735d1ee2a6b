// The station end to end: its record is opened before any instrument is
// touched, every row is kept or the station stops saying whose row was
// lost, a row cut short is mended, a closed pipe costs no row, and every
// end has a summary and an exit status a script can trust.
#include <gtest/gtest.h>

#include "limerctl_fixture.h"

namespace {

using namespace limerctl_test;

TEST_F(Limerctl, StationRecordThatCannotBeOpenedSendsNothing)
{
    goodProfile();
    std::filesystem::create_directory(path("folder"));
    struct Case {
        const char* record;
        const char* says;  // the system's words are Windows' own there
    };
    const Case cases[] = {
#if defined(_WIN32)
        {"nowhere/record.csv", "nowhere/record.csv: the record cannot be written: "},
        {"folder", "folder: the record cannot be written: "},
#else
        {"nowhere/record.csv", "nowhere/record.csv: the record cannot be written: No such file or directory"},
        {"folder", "folder: the record cannot be written: Is a directory"},
        {"/dev/full", "/dev/full: the record cannot be written: No space left on device"},
#endif
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path("trace.txt"));
        const Outcome r = run(std::string("apply good.toml --each --record ") + c.record
                              + " --report-trace trace.txt --simulate=18000001,18000002");
        EXPECT_EQ(r.status, 2) << c.record << "\n" << r.all();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.record << "\n" << r.all();
        EXPECT_EQ(read("trace.txt"), "") << c.record;
        EXPECT_EQ(r.out, "") << c.record;
    }
}

TEST_F(Limerctl, StationRecordRowCutShortIsMendedBeforeTheNextRow)
{
    goodProfile();
    // What a disk that filled up mid-row leaves: a last line without its end.
    write("record.csv", std::string("time,serial,series,path,result,seconds,message\n") + "2026-01-01T00:00:00,1800");
    const Outcome r = run("apply good.toml --each --record record.csv --simulate=18000001");
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<std::string> lines = Lines(read("record.csv"));
    ASSERT_EQ(lines.size(), 3u) << read("record.csv");
    EXPECT_EQ(lines[1], "2026-01-01T00:00:00,1800");
    EXPECT_NE(lines[2].find(",18000001,24,sim:0,done,"), std::string::npos) << lines[2];
}

#if !defined(_WIN32)
// Rows of the record that belong to an instrument (not the header).
std::vector<std::string> Rows(const std::string& record)
{
    std::vector<std::string> rows;
    for (const std::string& line : Lines(record))
        if (line.rfind("time,", 0) != 0)
            rows.push_back(line);
    return rows;
}

TEST_F(Limerctl, StationStopsAtTheFirstRowThatCannotBeWritten)
{
    goodProfile();
    const std::string five = "--simulate=18000001,18000002,18000003,18000004,18000005,18000006,18000007";
    const Outcome r = runOnAlmostFullDisk("apply good.toml --each --record record.csv " + five);
    EXPECT_EQ(r.status, 1) << r.all();
    const std::string record = read("record.csv");
    const std::vector<std::string> rows = Rows(record);
    ASSERT_GE(rows.size(), 2u) << record;
    ASSERT_LT(rows.size(), 7u) << record;
    // The row that did not fit is named, and no instrument was taken after it.
    const std::string lost = "1800000" + std::to_string(rows.size());
    EXPECT_NE(r.err.find("the record row of " + lost + " (done) could not be written: File too large"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Count(r.err, "Запись настроек для Wi-Fi успешно выполнена"), rows.size()) << r.err;
    EXPECT_EQ(Count(r.out, "  done  "), rows.size() - 1) << r.out;

    // The next run on a disk with room mends the cut row and appends whole rows.
    const Outcome next = run("apply good.toml --each --record record.csv --simulate=18000008");
    EXPECT_EQ(next.status, 0) << next.all();
    const std::vector<std::string> lines = Lines(read("record.csv"));
    EXPECT_NE(lines.back().find(",18000008,24,sim:0,done,"), std::string::npos) << read("record.csv");
    EXPECT_EQ(lines.back().rfind("20", 0), 0u) << lines.back();
}

// `| head -1`: the reader goes away after the first line. Every instrument
// that was configured has its row, and the station stops with status 1.
TEST_F(Limerctl, ClosedPipeCostsNoRow)
{
    goodProfile();
    const std::string cmd = "cd '" + dir_.string() + "' && XDG_CONFIG_HOME='" + (dir_ / "config").string() + "' "
                            + LIMERCTL_PATH
                            + " apply good.toml --each --record record.csv "
                              "--simulate=18000001,18000002,18000003,18000004 2>err.txt | head -1 >out.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string err = read("err.txt");
    const std::size_t configured = Count(err, "Запись настроек для Wi-Fi успешно выполнена");
    EXPECT_GE(configured, 2u) << err;
    EXPECT_EQ(Rows(read("record.csv")).size(), configured) << read("record.csv") << err;
    EXPECT_NE(err.find("the station stops: its output cannot be written"), std::string::npos) << err;
    EXPECT_EQ(Lines(read("out.txt")).size(), 1u);
}
#endif

TEST_F(Limerctl, StationSaysHowItEndedAndItsStatusTellsWhetherAllAskedWereConfigured)
{
    goodProfile();
    struct Case {
        const char* args;
        int status;
        const char* summary;
    };
    const Case cases[] = {
        {"--count 2 --simulate=18000001,18000002,18000003", 0,
         "station: 2 configured, 0 failed, 0 skipped (of 2 asked)"},
        // The simulated instruments run out before the count is reached.
        {"--count 3 --simulate=18000001,18000002", 1, "station: 2 configured, 0 failed, 0 skipped (of 3 asked)"},
        {"--simulate=18000001,17000002,18000003", 1, "station: 2 configured, 1 failed, 0 skipped"},
        {"--simulate=18000001,18000002", 0, "station: 2 configured, 0 failed, 0 skipped"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(std::string("apply good.toml --each ") + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.all();
        EXPECT_NE(r.err.find(c.summary), std::string::npos) << c.args << "\n" << r.err;
    }

    const Outcome json = run("apply good.toml --each --json --count 2 --simulate=18000001,18000002");
    EXPECT_EQ(json.status, 0) << json.all();
    const std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 3u) << json.out;
    EXPECT_EQ(lines[2], R"({"summary":{"asked":2,"configured":2,"failed":0,"skipped":0,"status":0,"stopped":false}})");
}

}  // namespace
