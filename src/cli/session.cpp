/*
 * Owns the connection for one command: it picks the hidapi or the simulated transport, opens the
 * single instrument that --serial and --path select, wires guard and trace settings into the link,
 * and settles the final exit status. openInstrument calls connect itself, and a second connect
 * keeps the transport already set. When simulating, instruments are plugged in by index, either
 * all at once or one at a time, with stationHooks plugging the next after each is handled. finish
 * folds trace failures and stop requests into the status handed to Output.
 */
#include "cli/session.h"

#include "cli/exit_status.h"
#include "cli/platform.h"
#include "cli/station.h"
#include "cli/text.h"
#include "device/hidapi_transport.h"
#include "device/series.h"

namespace limer::cli {

namespace {

// Lists each present instrument as "serial (path)", joined by ", ".
std::string Listed(const std::vector<InstrumentEntry>& list)
{
    std::string out;
    for (const InstrumentEntry& e : list)
        out += (out.empty() ? "" : ", ") + SerialText(e.serialNumber) + " (" + e.path + ")";
    return out;
}

}  // namespace

Session::Session(GlobalOptions options, LinkSettings settings, Output& out, const std::atomic<bool>& stop,
                 std::shared_ptr<CLI::App> app)
    : options_(std::move(options)), settings_(std::move(settings)), out_(out), stop_(stop), app_(std::move(app))
{}

Session::~Session() = default;

int Session::connect(bool oneAtATime)
{
    if (transport_)
        return kExitDone;  // connected already (a test's transport)
    if (!options_.simulate)
        return connect(std::make_unique<HidapiTransport>());
    auto t = std::make_unique<SimTransport>();
    // A plain pointer is kept before ownership moves into transport_, so stationHooks can still
    // reach the simulator.
    simulation_ = t.get();
    // With oneAtATime only index 0 is plugged here; nextSimulated_ records where the hooks
    // continue.
    const std::size_t plugged = oneAtATime ? 1 : options_.simulated.size();
    for (; nextSimulated_ < plugged; ++nextSimulated_)
        PlugSimulated(*simulation_, options_.simulated[nextSimulated_], static_cast<int>(nextSimulated_));
    return connect(std::move(t));
}

int Session::connect(std::unique_ptr<HidTransport> transport)
{
    transport_ = std::move(transport);
    if (!transport_->initialise()) {
        for (const auto& line : HidLibraryFailureLines(*transport_))
            out_.message(line);
        // The library's own reason, such as the entry point Windows lacks.
        if (const auto* hid = dynamic_cast<const HidapiTransport*>(transport_.get()))
            if (const std::string reason = hid->libraryError(); reason != "Success")
                out_.message(reason);
        return kExitNoInstrument;
    }

    // Problems in the link settings are only reported and do not stop the connection.
    for (const std::string& problem : settings_.problems)
        out_.message(problem);
    link_.setGuards(settings_.writeOpenGuard, settings_.writeCloseGuard);
    if (!options_.tracePath.empty()) {
        trace_ = std::make_unique<ReportTraceWriter>(options_.tracePath);
        if (const auto failure = trace_->failure()) {
            out_.message(options_.tracePath + ": cannot be written: " + *failure);
            // Reset so that stopping() and finish do not report this failure again.
            trace_.reset();
            return kExitBadInput;
        }
        // The sink holds the writer's plain pointer while trace_ owns it.
        link_.setTraceSink([w = trace_.get()](TraceDirection d, const Report& r) { w->record(d, r); });
    }
    return kExitDone;
}

StationHooks Session::stationHooks()
{
    StationHooks hooks;
    // Without simulation the hooks stay empty.
    if (!simulation_)
        return hooks;
    // After an instrument is handled, its simulated device is unplugged and the next one, if any,
    // is plugged in its place.
    hooks.handled = [this](const std::string& path) {
        simulation_->remove(path);
        if (nextSimulated_ < options_.simulated.size()) {
            PlugSimulated(*simulation_, options_.simulated[nextSimulated_], static_cast<int>(nextSimulated_));
            ++nextSimulated_;
        }
    };
    // True once every simulated index has been plugged.
    hooks.exhausted = [this] { return nextSimulated_ >= options_.simulated.size(); };
    return hooks;
}

int Session::openInstrument(InstrumentEntry* opened)
{
    // Any nonzero status from connect is returned as it stands.
    if (const int status = connect())
        return status;
    if (stopping())
        return kExitInterrupted;
    const auto list = ListInstruments(*transport_);
    if (!list) {
        out_.message(kEnumerationFailedMessage);
        return kExitNoInstrument;
    }
    std::vector<InstrumentEntry> chosen;
    for (const auto& e : *list)
        if ((options_.serial.empty() || SerialText(e.serialNumber) == options_.serial)
            && (options_.path.empty() || e.path == options_.path))
            chosen.push_back(e);
    if (chosen.empty()) {
        if (list->empty()) {
            out_.message(kAbsentMessage);
        } else {
            std::string wanted = options_.serial.empty() ? std::string{} : "serial " + options_.serial;
            if (!options_.path.empty())
                wanted += (wanted.empty() ? "path " : " at path ") + options_.path;
            out_.message("No instrument with " + wanted + "; present: " + Listed(*list));
        }
        return kExitNoInstrument;
    }
    // More than one match is a mistake of input: every candidate is listed and nothing is opened.
    if (chosen.size() > 1) {
        out_.message("Подключено несколько приборов ЛИМЕР; выберите один ключом --serial или --path:");
        for (const auto& e : chosen)
            out_.message("  " + e.path + "  " + SerialText(e.serialNumber));
        return kExitBadInput;
    }
    const InstrumentEntry& entry = chosen.front();
    if (locksInstruments()) {
        std::string holder;
        // The lock is taken before the device is opened and kept in lock_ for the session's
        // lifetime; holder receives who holds it, for the busy message.
        auto lock = InstrumentLock::Take(entry.path, &holder);
        if (!lock) {
            out_.message(InstrumentBusyLine(holder));
            return kExitNoInstrument;
        }
        lock_ = std::move(*lock);
    }
    OpenFailure failure;
    auto handle = transport_->open(entry.path, &failure);
    if (!handle) {
        out_.message(OpenFailureLine(failure));
        return kExitNoInstrument;
    }
    link_.setHandle(std::move(handle));
    *opened = entry;
    out_.message(FoundLine(opened->series));
    return kExitDone;
}

// A failed trace also counts as stopping, so nothing further is sent once the trace cannot be
// written.
bool Session::stopping() const { return stop_ || (trace_ && trace_->failure()); }

int Session::finish(int status, StopEnds stop)
{
    if (trace_)
        if (const auto failure = trace_->failure()) {
            out_.message(options_.tracePath + ": cannot be written: " + *failure
                         + "; nothing further was sent after the operation in progress");
            // Only a done or interrupted status becomes failed; other failure statuses are kept.
            if (status == kExitDone || status == kExitInterrupted)
                status = kExitFailed;
        }
    // Checked after the trace, so a status already turned into failed stays failed; otherwise done
    // becomes interrupted when the stop came early.
    if (stop_ && stop == StopEnds::Early && (status == kExitDone || status == kExitInterrupted)) {
        status = kExitInterrupted;
        const std::string by = StopRequestName();
        out_.message((by.empty() ? std::string("Interrupted") : "Interrupted by " + by)
                     + ": the operation in progress was finished; nothing further was sent");
    }
    return out_.finish(status);
}

}  // namespace limer::cli
