// The busy indicator's state: which deferred operation runs behind it, how
// far the erase's ticks have gone, and whether an operation's completion
// still belongs to the busy state that started it. The operation runner
// turns each tick's answer into timers, panels and device work.
#pragma once

#include <cstdint>
#include <optional>

// The operations that run behind the busy indicator, from its timer's
// ticks, instead of in the click that asks for them.
enum class Deferred {
    WiFiRead,  // every Wi-Fi setting, at the first tick
    LoggerRead,  // the data logger settings, at each tick until plausible
    Erase,  // the logger memory, at the first tick; the third tick ends it
};

class BusyState {
public:
    // Names one run of a deferred read, so that only its first completion,
    // and only within the busy state that started it, counts.
    struct Token {
        std::uint64_t generation = 0;
        std::uint64_t run = 0;
    };

    struct Tick {
        enum class Kind {
            Nothing,  // no deferred operation armed
            RunOperation,  // run the read; the timer waits for it
            RunErase,  // send the erase; the ticks keep their schedule
            Complete,  // the erase's busy state ends
        };
        Kind kind = Kind::Nothing;
        Token token;
    };

    static constexpr int kEraseTickRun = 1;
    static constexpr int kEraseTickDone = 3;

    void arm(Deferred operation);
    // What one tick of the busy indicator's timer does.
    Tick tick();
    // True once for the run that token names, while its busy state lasts.
    bool takeCompletion(const Token& token);
    void complete() { busy_ = false; }

    bool busy() const { return busy_; }
    // The operation armed last, kept after completion.
    std::optional<Deferred> armed() const { return armed_; }
    int eraseTicks() const { return eraseTicks_; }

private:
    std::optional<Deferred> armed_;
    int eraseTicks_ = 0;
    bool busy_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t run_ = 0;  // the last run issued
    std::uint64_t awaited_ = 0;  // the run whose completion still counts (0: none)
};
