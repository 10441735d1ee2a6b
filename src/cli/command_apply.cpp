// limerctl apply: a profile onto one instrument, or, with --each, onto each
// instrument as it is plugged in (the provisioning station).
#include <CLI/CLI.hpp>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/operations.h"
#include "cli/platform.h"
#include "cli/session.h"
#include "cli/station.h"
#include "cli/text.h"

namespace limer::cli {

namespace {

// The parsed options live in the fields below: declare binds them to CLI11, which fills them
// before run reads them, so one object serves one invocation.
class ApplyCommand : public Command {
public:
    void declare(CLI::App& command) override
    {
        // PROFILE is positional and required, so the parser refuses a missing path and run never
        // sees an empty profilePath_.
        command.add_option("PROFILE", profilePath_, "The profile file")->required()->option_text("FILE");
        command.add_flag("--each", each_, "Provisioning station: apply to each instrument as it is plugged in");
        command.add_option("--record", recordPath_, "With --each: append one CSV line per instrument to FILE")
            ->option_text("FILE");
        command.add_option("--count", count_, "With --each: stop after N instruments")
            ->check(CLI::Validator(
                [](std::string& value) -> std::string {
                    // CLI11 treats an empty returned string as valid. whole holds only for a
                    // non-empty run of digits: "12" and "007" pass, while "", "-3" and "2x" fail
                    // here.
                    const bool whole = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
                    // A string of zeros such as "0" or "000" is refused, so count_ stays 0 only
                    // when --count was not given.
                    if (whole && value.find_first_not_of('0') != std::string::npos)
                        return {};
                    return "N is the number of instruments to configure: a whole number from 1 up, not " + value;
                },
                ""))
            ->option_text("N");
        command.add_flag("--copy-calibration", copyCalibration_,
                         "Write [calibration] and [instrument] also to an instrument other than the one the profile "
                         "was read from (and, with --each, to every instrument)");
    }

    // The order matters: option pairs are checked first, then the profile is loaded and checked,
    // all before any instrument is opened, so bad input ends with kExitBadInput and nothing sent.
    int run(Session& session) override
    {
        Output& out = session.out();
        if (!each_ && !recordPath_.empty())
            return usage(out, "--record", "only with --each");
        if (!each_ && count_ != 0)
            return usage(out, "--count", "only with --each");

        // Everything the command line refuses is refused before the first report.
        Profile profile;
        try {
            profile = LoadProfile(profilePath_);
        } catch (const ProfileError& e) {
            out.message(e.what());
            return out.finish(kExitBadInput);
        }
        ApplyOptions options;
        options.copyCalibration = copyCalibration_;
        // A nonzero status from CheckProfile ends the command with that status before any
        // connection is made.
        if (const int status = CheckProfile(profile, profilePath_, std::nullopt, options, out.sink()))
            return out.finish(status);
        if (each_)
            return station(session, profile, options);

        InstrumentEntry instrument;
        if (const int status = session.openInstrument(&instrument))
            return session.finish(status);
        // The stop callback is set only on this single-instrument path; the station takes its own
        // stop callback as a separate RunStation argument.
        options.stopping = [&session] { return session.stopping(); };
        return session.finish(ApplyProfile(session.link(), {instrument.series, SerialText(instrument.serialNumber)},
                                           profile, profilePath_, options, out.sink()));
    }

private:
    static int usage(Output& out, const std::string& option, const std::string& what)
    {
        out.message(option + ": " + what);
        return out.finish(kExitBadInput);
    }

    // Refuses per-instrument sections without --copy-calibration and opens the record before
    // connecting, so every refusal comes before the first instrument is touched; then it builds
    // StationOptions and hands the loop to RunStation.
    int station(Session& session, const Profile& profile, const ApplyOptions& apply)
    {
        Output& out = session.out();
        // The station's lines are its output; messages go to standard error.
        out.streamLines();
        for (Section s : {Section::Calibration, Section::Instrument}) {
            // For example, a profile with [calibration] and no --copy-calibration stops here with
            // kExitBadInput; [instrument] is refused the same way.
            if (profile.sections.contains(s) && !copyCalibration_) {
                out.message(profilePath_ + ": [" + std::string(SectionName(s))
                            + "] belongs to one instrument; the station writes it only with --copy-calibration");
                return out.finish(kExitBadInput);
            }
        }
        // The record is opened before the first instrument is touched.
        std::unique_ptr<StationRecord> record;
        if (!recordPath_.empty()) {
            std::string reason;
            // Open returns null on failure and puts the cause in reason.
            record = StationRecord::Open(recordPath_, &reason);
            if (!record) {
                out.message(recordPath_ + ": the record cannot be written: " + reason);
                return out.finish(kExitBadInput);
            }
        }
        if (const int status = session.connect(true))
            return session.finish(status);
        StationOptions options;
        // With no --count, options.count keeps its own default.
        if (count_ > 0)
            options.count = count_;
        options.json = out.json();
        options.lockInstruments = session.locksInstruments();
        options.apply = apply;
        // Simulated instruments are polled every 20 ms.
        if (session.options().simulate)
            options.poll = std::chrono::milliseconds(20);
        // record.get() is null without --record; each station line goes through out.print, whose
        // result is returned to RunStation.
        const int status = RunStation(
            session.transport(), session.link(), profile, profilePath_, options, session.stationHooks(), record.get(),
            [&session] { return session.stopping(); }, [&out](const std::string& line) { return out.print(line); },
            out.sink());
        return session.finish(status, Session::StopEnds::Normally);
    }

    std::string profilePath_;
    bool each_ = false;
    std::string recordPath_;
    int count_ = 0;
    bool copyCalibration_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeApplyCommand() { return std::make_unique<ApplyCommand>(); }

}  // namespace limer::cli
