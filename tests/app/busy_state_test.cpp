// The busy state's own rules: what each tick does for each deferred
// operation, and which completions count.
#include "app/busy_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Kind = BusyState::Tick::Kind;

// Each case arms at most one operation on a fresh state and checks the kinds of successive ticks:
// a Wi-Fi read runs again on every tick, while an erase runs, idles one tick, completes on the
// third and starts a new round on the fourth.
TEST(BusyState, EachOperationsTicks)
{
    struct Case {
        const char* name;
        std::optional<Deferred> armed;
        std::vector<Kind> ticks;
    };
    const Case cases[] = {
        {"nothing armed", std::nullopt, {Kind::Nothing, Kind::Nothing}},
        {"Wi-Fi read", Deferred::WiFiRead, {Kind::RunOperation, Kind::RunOperation}},
        {"logger read", Deferred::LoggerRead, {Kind::RunOperation}},
        {"erase", Deferred::Erase, {Kind::RunErase, Kind::Nothing, Kind::Complete, Kind::RunErase}},  // a new round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusyState s;
        if (c.armed)
            s.arm(*c.armed);
        for (const Kind expected : c.ticks)
            EXPECT_EQ(s.tick().kind, expected);
    }
}

TEST(BusyState, OnlyTheFirstCompletionOfTheLatestRunOfThisBusyStateCounts)
{
    BusyState s;
    s.arm(Deferred::LoggerRead);
    // Each tick gives its run a token; only the newest run's token counts, and only once.
    const BusyState::Token first = s.tick().token;
    const BusyState::Token second = s.tick().token;  // run again after "implausible"
    EXPECT_FALSE(s.takeCompletion(first)) << "an earlier run's completion";
    EXPECT_TRUE(s.takeCompletion(second));
    EXPECT_FALSE(s.takeCompletion(second)) << "twice";

    const BusyState::Token stale = s.tick().token;
    // Arming again starts a new busy state, so a token taken before it no longer counts.
    s.arm(Deferred::WiFiRead);  // a new busy state
    EXPECT_FALSE(s.takeCompletion(stale));
    const BusyState::Token current = s.tick().token;
    // After complete() no token counts and busy() is false, yet armed() still names the last
    // operation.
    s.complete();
    EXPECT_FALSE(s.takeCompletion(current)) << "after the busy state ended";
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(s.armed(), Deferred::WiFiRead) << "the operation armed last is kept";
}

}  // namespace
