// limerctl's exit statuses, with the words that --help, the manual page and
// the README give for each (a test holds the last two to this table).
#pragma once

#include <span>
#include <string>

namespace limer::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // the instrument failed or refused; an output could not be written
inline constexpr int kExitBadInput = 2;  // bad command line or profile: nothing was sent
inline constexpr int kExitNoInstrument = 3;  // no instrument, no access, or another program works on it
inline constexpr int kExitInterrupted = 4;  // a signal stopped the run; the instrument was left consistent

struct ExitStatusMeaning {
    int status;
    const char* meaning;
};

// clang-format off
inline constexpr ExitStatusMeaning kExitStatuses[] = {
    {kExitDone, "done; for the station: every instrument asked for with --count was configured, or, without --count, it was stopped with none failed or skipped"},
    {kExitFailed, "the instrument failed or refused, or an output (standard output, a profile, the trace, the record) could not be written; for the station: an instrument was not configured"},
    {kExitBadInput, "bad command line or profile; nothing was sent"},
    {kExitNoInstrument, "no instrument, no access to it, or another program works on it"},
    {kExitInterrupted, "stopped by SIGINT, SIGTERM or SIGHUP before all was done; the save in progress was finished, so the instrument was left consistent"},
};
// clang-format on

// "Exit status:" and one line per status, for --help.
std::string ExitStatusHelp();

}  // namespace limer::cli
