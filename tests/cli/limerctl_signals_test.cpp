// A signal never cuts a write sequence: SIGINT, SIGTERM and SIGHUP (a closed
// SSH session) let the save in progress finish with its read-back, start
// nothing further, and end with the interrupted status; the station finishes
// the instrument in hand and says how far it got.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <csignal>

#include "limerctl_fixture.h"

namespace {

using namespace limerctl_test;

// The write sequences the trace shows: every cmdWriteOpen closed by a
// cmdWriteClose before anything else opens, and none left open at the end.
::testing::AssertionResult SequencesClosed(const std::string& trace)
{
    int open = 0;
    for (const std::string& line : Lines(trace)) {
        if (line.rfind("> 00 03 ", 0) == 0)
            ++open;
        if (line.rfind("> 00 04 ", 0) == 0)
            --open;
        if (open < 0 || open > 1)
            return ::testing::AssertionFailure() << "sequences interleave:\n" << trace;
    }
    if (open != 0)
        return ::testing::AssertionFailure() << "a write sequence was left open:\n" << trace;
    return ::testing::AssertionSuccess();
}

struct Signal {
    int number;
    const char* name;
};
constexpr Signal kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};

// Each instrument answers after 20 ms each way: a save takes long enough
// for the signal to come in its middle.
constexpr const char* kSlow = "--simulate=18000001:latency=20";

TEST_F(Limerctl, ApplyFinishesTheSaveInProgressAndStartsNoOther)
{
    goodProfile();
    for (const Signal& s : kSignals) {
        std::filesystem::remove(path("trace.txt"));
        const pid_t pid = start(std::string("apply good.toml --report-trace trace.txt ") + kSlow);
        // The data logger save has opened its write sequence.
        ASSERT_TRUE(waitFor("trace.txt", "> 00 03 ")) << s.name;
        ::kill(pid, s.number);
        const Outcome r = finish(pid);
        EXPECT_EQ(r.status, 4) << s.name << "\n" << r.all();
        const std::string trace = read("trace.txt");
        EXPECT_TRUE(SequencesClosed(trace)) << s.name;
        // Its read-back ran and it was told; the Wi-Fi save never started.
        EXPECT_NE(r.err.find("Запись настроек для регистратора данных успешно выполнена"), std::string::npos)
            << s.name << "\n"
            << r.err;
        EXPECT_EQ(trace.find("> 00 06 2d 00"), std::string::npos) << s.name << ": the Wi-Fi interval was written";
        EXPECT_NE(r.err.find(std::string("Interrupted by ") + s.name), std::string::npos) << s.name << "\n" << r.err;
    }
}

TEST_F(Limerctl, InitialiseFinishesItsSequenceWhenTerminated)
{
    const pid_t pid = start(std::string("initialise --yes --report-trace trace.txt ") + kSlow);
    ASSERT_TRUE(waitFor("trace.txt", "> 00 06 02 00"));  // the third of its 26 writes
    ::kill(pid, SIGTERM);
    const Outcome r = finish(pid);
    EXPECT_EQ(r.status, 4) << r.all();
    EXPECT_TRUE(SequencesClosed(read("trace.txt")));
    EXPECT_EQ(Count(read("trace.txt"), "> 00 06 "), 26u);
    EXPECT_NE(r.err.find("Инициализация прибора успешно выполнена"), std::string::npos) << r.err;
}

TEST_F(Limerctl, StationStoppedFinishesTheInstrumentInHandAndSaysSo)
{
    goodProfile();
    struct Case {
        const char* count;
        int status;
        const char* summary;
    };
    const Case cases[] = {
        // Asked for three, got one: not done.
        {"--count 3 ", 4, "station: 1 configured, 0 failed, 0 skipped (of 3 asked); stopped by SIGTERM"},
        // No count: a stop is how the station ends.
        {"", 0, "station: 1 configured, 0 failed, 0 skipped; stopped by SIGTERM"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path("record.csv"));
        std::filesystem::remove(path("trace.txt"));
        const pid_t pid = start(std::string("apply good.toml --each --record record.csv --report-trace trace.txt ")
                                + c.count + "--simulate=18000001:latency=20,18000002:latency=20,18000003:latency=20");
        ASSERT_TRUE(waitFor("trace.txt", "> 00 03 "));
        ::kill(pid, SIGTERM);
        const Outcome r = finish(pid);
        EXPECT_EQ(r.status, c.status) << c.count << "\n" << r.all();
        EXPECT_NE(r.err.find(c.summary), std::string::npos) << c.count << "\n" << r.err;
        EXPECT_TRUE(SequencesClosed(read("trace.txt")));
        // The first instrument was configured whole: both its saves, its row, its line.
        EXPECT_EQ(Count(r.err, "успешно выполнена"), 2u) << r.err;
        EXPECT_EQ(Count(read("record.csv"), ",done,"), 1u) << read("record.csv");
        EXPECT_EQ(Lines(r.out).size(), 1u) << r.out;
    }
}

}  // namespace
#endif
