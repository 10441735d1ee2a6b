// What a command runs with: the output, the transport (USB or simulated
// instruments), the device link with its guards and report trace, the one
// instrument it opened with its lock, and the stop request.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/link_settings.h"
#include "cli/output.h"
#include "device/discovery.h"
#include "device/instrument_lock.h"
#include "device/link.h"
#include "device/report_trace.h"
#include "device/sim_instrument.h"

namespace limer::cli {

struct StationHooks;

class Session {
public:
    // settings: the window's, for the write guards; stop: set when the run
    // is asked to end (a signal).
    Session(GlobalOptions options, LinkSettings settings, Output& out, const std::atomic<bool>& stop,
            std::shared_ptr<CLI::App> app);
    ~Session();

    Output& out() { return out_; }
    const GlobalOptions& options() const { return options_; }
    const CLI::App& commandLine() const { return *app_; }

    // Sets up the transport and the link (its guards, the trace). With oneAtATime the simulated instruments are plugged
    // in one after another, as the station takes them. kExitDone, or the status to end with (its lines said).
    int connect(bool oneAtATime = false);
    // The same over a transport made elsewhere (a test's).
    int connect(std::unique_ptr<HidTransport> transport);
    HidTransport& transport() { return *transport_; }
    DeviceLink& link() { return link_; }
    // Whether each instrument's lock is taken (real instruments; simulated
    // ones are this program's own).
    bool locksInstruments() const { return transport_ && transport_->sharedWithOtherPrograms(); }
    // For the station over simulated instruments: unplugs each handled one
    // and plugs the next; no hooks over USB.
    StationHooks stationHooks();

    // Connects, selects the one instrument the command works on (--serial,
    // --path), takes its lock and opens it. kExitDone, or the status to end
    // with.
    int openInstrument(InstrumentEntry* opened);

    // True once nothing further may start: a stop was asked for, or the
    // trace can no longer be written.
    bool stopping() const;

    // How a stop request bears on the end.
    enum class StopEnds {
        Early,  // the command left something undone: interrupted
        Normally,  // the station: a stop is how it ends
    };
    // Ends the command: a trace that failed and a stop request are said and
    // turn a done status into theirs; with --json the document goes out.
    int finish(int status, StopEnds stop = StopEnds::Early);

private:
    GlobalOptions options_;
    LinkSettings settings_;
    Output& out_;
    const std::atomic<bool>& stop_;
    std::shared_ptr<CLI::App> app_;
    std::unique_ptr<HidTransport> transport_;
    SimTransport* simulation_ = nullptr;
    std::size_t nextSimulated_ = 0;
    // Declared before the link: the instrument is closed before its lock goes.
    InstrumentLock lock_;
    std::unique_ptr<ReportTraceWriter> trace_;
    DeviceLink link_;
};

}  // namespace limer::cli
