// Output nobody received is no success: standard output, the report trace
// and a profile file are each checked, a failure is said with the system's
// reason and ends with status 1, and a profile that could not be written
// leaves the file that was there as it was.
#include <gtest/gtest.h>

#include "limerctl_fixture.h"

namespace {

using namespace limerctl_test;

#if !defined(_WIN32)
TEST_F(Limerctl, OutputThatCannotBeWrittenIsAFailure)
{
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"read --simulate >/dev/full", "standard output: cannot be written: No space left on device"},
        {"read --json --simulate >/dev/full", "standard output: cannot be written: No space left on device"},
        {"list --simulate >/dev/full", "standard output: cannot be written: No space left on device"},
        {"clock --simulate >/dev/full", "standard output: cannot be written: No space left on device"},
        {"read --simulate --report-trace /dev/full -o p.toml", "/dev/full: cannot be written: No space left on device"},
        {"read --simulate -o /dev/full", "/dev/full: cannot be written: No space left on device"},
    };
    for (const Case& c : cases) {
        // The redirection of the case comes after the fixture's own.
        const Outcome r =
            collect(std::system(("cd '" + dir_.string() + "' && " + line(c.args) + " 2>err.txt").c_str()));
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(Limerctl, ProfileThatCannotBeWrittenLeavesTheOldOneAsItWas)
{
    ASSERT_EQ(run("read --calibration --simulate -o good.toml").status, 0);
    const std::string old = read("good.toml");
    ASSERT_GT(old.size(), 512u);
    const Outcome r = runOnAlmostFullDisk("read --calibration --simulate --with-password -o good.toml");
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_NE(r.err.find("good.toml: cannot be written: File too large"), std::string::npos) << r.err;
    EXPECT_EQ(read("good.toml"), old);
    // Nothing half-written is left beside it either.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find("good.toml."), std::string::npos) << entry.path();
}
#endif

TEST_F(Limerctl, ProfileIsReplacedWhole)
{
    write("p.toml", std::string(4000, '#') + "\n");
    ASSERT_EQ(run("read --simulate -o p.toml").status, 0);
    const std::string text = read("p.toml");
    EXPECT_EQ(text.rfind("# ЛИМЕР instrument profile", 0), 0u) << text;
    EXPECT_EQ(text.find("####"), std::string::npos);
    std::filesystem::create_directory(path("folder"));
    const Outcome r = run("read --simulate -o folder");
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_NE(r.err.find("folder: cannot be written: "), std::string::npos) << r.err;
}

}  // namespace
