// The busy state's own rules: what each tick does for each tag, and which
// completions count.
#include "app/busy_state.h"

#include <gtest/gtest.h>

namespace {

using Kind = BusyState::Tick::Kind;

TEST(BusyState, EachTagsTicks)
{
    struct Case {
        int tag;
        std::vector<Kind> ticks;
    };
    const Case cases[] = {
        {0, {Kind::Nothing, Kind::Nothing}},
        {1, {Kind::RunOperation, Kind::RunOperation}},
        {2, {Kind::RunOperation}},
        {3, {Kind::RunErase, Kind::Nothing, Kind::Complete, Kind::RunErase}},  // a new round after the third
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        BusyState s;
        if (c.tag != 0)
            s.arm(c.tag);
        for (const Kind expected : c.ticks)
            EXPECT_EQ(s.tick().kind, expected);
    }
}

TEST(BusyState, OnlyTheFirstCompletionOfTheLatestRunOfThisBusyStateCounts)
{
    BusyState s;
    s.arm(2);
    const BusyState::Token first = s.tick().token;
    const BusyState::Token second = s.tick().token;  // run again after "implausible"
    EXPECT_FALSE(s.takeCompletion(first)) << "an earlier run's completion";
    EXPECT_TRUE(s.takeCompletion(second));
    EXPECT_FALSE(s.takeCompletion(second)) << "twice";

    const BusyState::Token stale = s.tick().token;
    s.arm(1);  // a new busy state
    EXPECT_FALSE(s.takeCompletion(stale));
    const BusyState::Token current = s.tick().token;
    s.complete();
    EXPECT_FALSE(s.takeCompletion(current)) << "after the busy state ended";
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(s.tag(), 1) << "the tag is kept";
}

}  // namespace
