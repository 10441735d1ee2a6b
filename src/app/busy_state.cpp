/*
 * Tracks the deferred operation behind the busy indicator. arm starts a new generation, tick says
 * what each timer tick does, and takeCompletion accepts a read's result once.
 */
#include "app/busy_state.h"

void BusyState::arm(Deferred operation)
{
    armed_ = operation;
    busy_ = true;
    // A new generation makes every token handed out before this arm stale.
    ++generation_;
    awaited_ = 0;
}

BusyState::Tick BusyState::tick()
{
    Tick t;
    if (!armed_)
        return t;
    if (*armed_ != Deferred::Erase) {
        t.kind = Tick::Kind::RunOperation;
        awaited_ = ++run_;
        t.token = {generation_, awaited_};
        return t;
    }
    ++eraseTicks_;
    if (eraseTicks_ == kEraseTickRun) {
        t.kind = Tick::Kind::RunErase;
    } else if (eraseTicks_ == kEraseTickDone) {
        t.kind = Tick::Kind::Complete;
        eraseTicks_ = 0;
    }
    return t;
}

bool BusyState::takeCompletion(const Token& token)
{
    if (!busy_ || token.generation != generation_ || token.run != awaited_ || awaited_ == 0)
        return false;
    awaited_ = 0;
    return true;
}
