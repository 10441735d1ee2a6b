// Supervision between discovery ticks: the found and absent lines once per
// change, discovery's own lines every time and first, the series kept.
#include "app/supervision.h"

#include <gtest/gtest.h>

namespace {

// Builds one discovery tick. The series defaults to 24 and the log to no lines, so a plain
// Tick(true) stands for a series-24 instrument being found.
limer::DiscoveryResult Tick(bool found, std::uint16_t series = 24, std::vector<std::string> log = {})
{
    limer::DiscoveryResult r;
    r.found = found;
    r.series = series;
    r.log = std::move(log);
    return r;
}

TEST(Supervision, EachChangeIsReportedOnceWithItsLine)
{
    using Change = Supervision::Change;
    const std::string found24 = limer::FoundLine(24);
    const std::string absent = limer::kAbsentMessage;
    const std::string cannotOpen = "Прибор ЛИМЕР подключен, но открыть его не удалось: нет доступа к устройству";
    struct Step {
        limer::DiscoveryResult tick;
        Change change;
        std::vector<std::string> log;
        bool connected;
    };
    // Rows run in order on one Supervision, each expecting the state the row before left.
    // Discovery's own lines pass through every time. On a change they come before the found or
    // absent line, as the sixth row shows with cannotOpen and then absent.
    const Step steps[] = {
        {Tick(false), Change::Lost, {absent}, false},  // the first tick says so too
        {Tick(false), Change::None, {}, false},
        {Tick(false, 0, {cannotOpen}), Change::None, {cannotOpen}, false},
        {Tick(true), Change::Found, {found24}, true},
        {Tick(true), Change::None, {}, true},
        {Tick(false, 24, {cannotOpen}), Change::Lost, {cannotOpen, absent}, false},
        {Tick(true, 23), Change::Found, {limer::FoundLine(23)}, true},
    };
    Supervision s;
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        const Supervision::Step got = s.onDiscovery(step.tick);
        EXPECT_EQ(got.change, step.change);
        EXPECT_EQ(got.log, step.log);
        EXPECT_EQ(s.connected(), step.connected);
    }
    // The last found tick carried series 23. An absent tick with series 0 does not overwrite it.
    EXPECT_EQ(s.series(), 23);
    s.onDiscovery(Tick(false, 0));
    EXPECT_EQ(s.series(), 23) << "the series of the instrument last found stays";
}

}  // namespace
