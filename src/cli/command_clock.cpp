// limerctl clock: the instrument's clock and its offset from the computer's.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/operations.h"
#include "cli/session.h"

namespace limer::cli {

namespace {

class ClockCommand : public Command {
public:
    void declare(CLI::App& command) override
    {
        command.add_flag("--sync", sync_, "Set the instrument's clock to the computer's first");
    }

    // ShowClock may leave reading empty; when it holds a value, the reading is reported even if
    // status is nonzero, and that status is still the one returned at the end.
    int run(Session& session) override
    {
        InstrumentEntry instrument;
        if (const int status = session.openInstrument(&instrument))
            return session.finish(status);
        Output& out = session.out();
        std::optional<ClockReading> reading;
        const int status =
            ShowClock(session.link(), sync_, out.sink(), &reading, [&session] { return session.stopping(); });
        if (reading) {
            char when[32];
            const auto& c = reading->instrument;
            std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                          c.second);
            // The doc fields are set in both modes; the text line is printed only without --json,
            // and a failed print ends with kExitFailed.
            out.doc()["clock"] = when;
            out.doc()["offset_seconds"] = reading->offsetSeconds;
            // A plus sign is added for zero and positive offsets, since std::to_string already
            // writes the minus: 3 gives "+3", 0 gives "+0", -2 gives "-2".
            if (!out.json()
                && !out.print(std::string(when) + "  " + (reading->offsetSeconds >= 0 ? "+" : "")
                              + std::to_string(reading->offsetSeconds) + " с от часов компьютера\n"))
                return session.finish(kExitFailed);
        }
        return session.finish(status);
    }

private:
    bool sync_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeClockCommand() { return std::make_unique<ClockCommand>(); }

}  // namespace limer::cli
