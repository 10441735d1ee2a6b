// limerctl: configures ЛИМЕР data loggers from the command line and from
// profiles, one instrument or many in a row, with the window's page logic.
#include <toml++/toml.h>
#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/link_settings.h"
#include "cli/operations.h"
#include "cli/platform.h"
#include "cli/profile.h"
#include "cli/simulation.h"
#include "cli/station.h"
#include "cli/text.h"
#include "device/discovery.h"
#include "device/hidapi_transport.h"
#include "device/report_trace.h"
#include "device/series.h"
#include "device/sim_instrument.h"

namespace cli = limer::cli;

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

// Messages go to standard error, or into the JSON document.
class Output {
public:
    explicit Output(bool json) : json_(json) { doc_["messages"] = nlohmann::json::array(); }
    void message(const std::string& line)
    {
        if (json_)
            doc_["messages"].push_back(line);
        else
            std::cerr << line << std::endl;
    }
    cli::LineSink sink()
    {
        return [this](const std::string& line) { message(line); };
    }
    bool json() const { return json_; }
    nlohmann::json& doc() { return doc_; }
    int finish(int status)
    {
        if (json_) {
            doc_["status"] = status;
            std::cout << doc_.dump(2) << std::endl;
        }
        return status;
    }

private:
    bool json_;
    nlohmann::json doc_ = nlohmann::json::object();
};

// --simulate takes an optional value, which an argument parser would take
// from the next word; it is taken out of the arguments here.
struct SimulateOption {
    bool given = false;
    std::string value;
};

SimulateOption TakeSimulate(std::vector<std::string>& args)
{
    SimulateOption option;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--")
            break;
        if (*it == "--simulate") {
            option.given = true;
            it = args.erase(it);
        } else if (it->starts_with("--simulate=")) {
            option.given = true;
            option.value = it->substr(std::string("--simulate=").size());
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    return option;
}

std::string ProductText(std::uint16_t productId)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04x:%04x", limer::kVendorId, productId);
    return buffer;
}

struct Selection {
    std::string serial;
    std::string path;
};

// Opens the one instrument the command works on; logs why not otherwise.
int OpenInstrument(limer::HidTransport& transport, limer::DeviceLink& link, const Selection& selection, Output& out,
                   limer::InstrumentEntry* opened)
{
    const auto list = limer::ListInstruments(transport);
    if (!list) {
        out.message(limer::kEnumerationFailedMessage);
        return cli::kExitNoInstrument;
    }
    std::vector<limer::InstrumentEntry> chosen;
    for (const auto& e : *list)
        if ((selection.serial.empty() || cli::SerialText(e.serialNumber) == selection.serial)
            && (selection.path.empty() || e.path == selection.path))
            chosen.push_back(e);
    if (chosen.empty()) {
        out.message(limer::kAbsentMessage);
        return cli::kExitNoInstrument;
    }
    if (chosen.size() > 1) {
        out.message("Подключено несколько приборов ЛИМЕР; выберите один ключом --serial или --path:");
        for (const auto& e : chosen)
            out.message("  " + e.path + "  " + cli::SerialText(e.serialNumber));
        return cli::kExitBadInput;
    }
    limer::OpenFailure failure;
    auto handle = transport.open(chosen.front().path, &failure);
    if (!handle) {
        out.message(limer::OpenFailureLine(failure));
        return cli::kExitNoInstrument;
    }
    link.setHandle(std::move(handle));
    *opened = chosen.front();
    out.message(limer::FoundLine(opened->series));
    return cli::kExitDone;
}

int ListCommand(limer::HidTransport& transport, Output& out)
{
    const auto list = limer::ListInstruments(transport);
    if (!list) {
        out.message(limer::kEnumerationFailedMessage);
        return out.finish(cli::kExitNoInstrument);
    }
    auto& rows = out.doc()["instruments"] = nlohmann::json::array();
    bool anyOpen = false;
    for (const auto& e : *list) {
        limer::OpenFailure failure;
        const bool opens = transport.open(e.path, &failure) != nullptr;
        anyOpen = anyOpen || opens;
        const std::string serial = cli::SerialText(e.serialNumber);
        nlohmann::json row = {{"path", e.path},
                              {"product", ProductText(e.productId)},
                              {"serial", serial},
                              {"series", e.series},
                              {"access", opens}};
        if (!opens)
            row["error"] = limer::OpenFailureReason(failure);
        rows.push_back(row);
        if (!out.json()) {
            std::cout << e.path << "  " << ProductText(e.productId) << "  " << serial << "  " << e.series;
            if (!opens)
                std::cout << "  " << limer::OpenFailureReason(failure);
            std::cout << '\n';
        }
    }
    if (list->empty())
        out.message(limer::kAbsentMessage);
    return out.finish(anyOpen ? cli::kExitDone : cli::kExitNoInstrument);
}

std::string HeaderComment(const std::string& serial, std::uint16_t series)
{
    return "ЛИМЕР instrument profile, read by limerctl from " + serial + " (series " + std::to_string(series)
           + ").\nApply it with: limerctl apply FILE";
}

}  // namespace

int main(int argc, char* argv[])
{
    cli::UseUtf8Console();
    std::vector<std::string> args = cli::CommandLineArguments(argc, argv);
    const SimulateOption simulate = TakeSimulate(args);

    CLI::App app{
        "Configures ЛИМЕР USB data loggers: reads and applies profiles, sets the clock, erases the log "
        "memory, provisions instruments one after another.",
        "limerctl"};
    app.set_version_flag("--version", LIMER_VERSION);
    app.require_subcommand(1);
    app.fallthrough();
    app.footer(
        "Global option not listed above:\n"
        "  --simulate[=SERIAL[:FAULT...],...]\n"
        "      Work with simulated instruments instead of USB (default serial 18000001, series 24;\n"
        "      the first two characters read as hexadecimal give the series). With apply --each they are\n"
        "      plugged in one after another. For testing, FAULT makes one misbehave: unplug-after=N\n"
        "      (unplugged after N reports), no-access (cannot be opened), ignore-writes (takes no value).\n\n"
        "Exit status: 0 done, 1 the instrument failed or refused, 2 bad command line or profile,\n"
        "3 no instrument or no access.");

    Selection selection;
    std::string tracePath;
    bool json = false;
    app.add_option("--serial", selection.serial, "Work with the instrument of this USB serial number");
    app.add_option("--path", selection.path, "Work with the instrument at this device path");
    app.add_option("--report-trace", tracePath,
                   "Append every report sent and received to FILE as hex lines (the network password masked)");
    app.add_flag("--json", json, "Machine-readable output on standard output");

    auto* list = app.add_subcommand("list", "List the instruments present: path, product, serial, series");

    auto* read = app.add_subcommand("read", "Read one instrument's settings into a profile");
    std::vector<std::string> readSections;
    std::string readOutput;
    bool withPassword = false;
    bool withCalibration = false;
    read->add_option("SECTIONS", readSections,
                     "Sections to read: logger, wifi, calibration, instrument (default: logger and wifi)")
        ->check(CLI::IsMember({"logger", "wifi", "calibration", "instrument"}));
    read->add_option("-o,--output", readOutput, "Write the profile to FILE instead of standard output");
    read->add_flag("--with-password", withPassword,
                   "Keep the Wi-Fi network password in the profile (the file is made readable by its owner alone)");
    read->add_flag("--calibration", withCalibration,
                   "Also read the calibration and the instrument number (they belong to this instrument alone)");

    auto* apply = app.add_subcommand("apply", "Apply a profile to an instrument, or to each one plugged in (--each)");
    std::string profilePath;
    bool each = false;
    std::string recordPath;
    int count = 0;
    apply->add_option("PROFILE", profilePath, "The profile file")->required();
    apply->add_flag("--each", each, "Provisioning station: apply to each instrument as it is plugged in");
    apply->add_option("--record", recordPath, "With --each: append one CSV line per instrument to FILE");
    apply->add_option("--count", count, "With --each: stop after N instruments")->check(CLI::PositiveNumber);

    auto* clock = app.add_subcommand("clock", "Show the instrument's clock and its offset from the computer's");
    bool sync = false;
    clock->add_flag("--sync", sync, "Set the instrument's clock to the computer's first");

    auto* erase = app.add_subcommand("erase", "Erase the data logger memory (needs --yes)");
    bool eraseYes = false;
    erase->add_flag("--yes", eraseYes, "Yes, erase every record in the instrument");

    auto* initialise =
        app.add_subcommand("initialise", "Initialise the instrument with the factory defaults (needs --yes)");
    bool initialiseYes = false;
    initialise->add_flag("--yes", initialiseYes, "Yes, overwrite the instrument number and calibration");

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        if (!readOutput.empty() && readOutput == "-")
            readOutput.clear();
        if (!apply->parsed() || !each) {
            if (!recordPath.empty())
                throw CLI::ValidationError("--record", "only with --each");
            if (count != 0)
                throw CLI::ValidationError("--count", "only with --each");
        }
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return cli::kExitBadInput;
    }

    Output out(json);
    std::vector<cli::SimulatedInstrument> simulated;
    try {
        if (simulate.given)
            simulated = cli::ParseSimulate(simulate.value);
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << std::endl;
        return cli::kExitBadInput;
    }

    // Everything the command line refuses is refused before the first report.
    std::optional<cli::Profile> profile;
    if (apply->parsed()) {
        try {
            profile = cli::LoadProfile(profilePath);
        } catch (const cli::ProfileError& e) {
            out.message(e.what());
            return out.finish(cli::kExitBadInput);
        }
        if (const int status = cli::CheckProfile(*profile, profilePath, std::nullopt, out.sink()))
            return out.finish(status);
        if (each) {
            for (cli::Section s : {cli::Section::Calibration, cli::Section::Instrument}) {
                if (profile->sections.contains(s)) {
                    out.message(profilePath + ": [" + std::string(cli::SectionName(s))
                                + "] belongs to one instrument; the station applies no such section");
                    return out.finish(cli::kExitBadInput);
                }
            }
        }
    }
    if ((erase->parsed() && !eraseYes) || (initialise->parsed() && !initialiseYes)) {
        out.message("This destroys data on the instrument; give --yes to go ahead");
        return out.finish(cli::kExitBadInput);
    }

    std::unique_ptr<limer::HidTransport> transport;
    limer::SimTransport* sim = nullptr;
    std::size_t nextSimulated = 0;
    if (simulate.given) {
        auto t = std::make_unique<limer::SimTransport>();
        sim = t.get();
        // The station's instruments come one after another; otherwise all are there.
        const std::size_t plugged = each ? 1 : simulated.size();
        for (; nextSimulated < plugged; ++nextSimulated)
            cli::PlugSimulated(*sim, simulated[nextSimulated], static_cast<int>(nextSimulated));
        transport = std::move(t);
    } else {
        transport = std::make_unique<limer::HidapiTransport>();
    }
    if (!transport->initialise()) {
        for (const auto& line : limer::HidLibraryFailureLines(*transport))
            out.message(line);
        // The library's own reason, such as the entry point Windows lacks.
        if (const auto* hid = dynamic_cast<const limer::HidapiTransport*>(transport.get()))
            if (const std::string reason = hid->libraryError(); reason != "Success")
                out.message(reason);
        return out.finish(cli::kExitNoInstrument);
    }

    limer::DeviceLink link;
    const cli::LinkSettings settings = cli::ReadLinkSettings();
    for (const std::string& problem : settings.problems)
        out.message(problem);
    link.setGuards(settings.writeOpenGuard, settings.writeCloseGuard);
    std::unique_ptr<limer::ReportTraceWriter> trace;
    if (!tracePath.empty()) {
        trace = std::make_unique<limer::ReportTraceWriter>(tracePath);
        if (!trace->isOpen()) {
            out.message(tracePath + ": cannot be written");
            return out.finish(cli::kExitBadInput);
        }
        link.setTraceSink([w = trace.get()](limer::TraceDirection d, const limer::Report& r) { w->record(d, r); });
    }

    if (list->parsed())
        return ListCommand(*transport, out);

    if (apply->parsed() && each) {
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        cli::StationOptions options;
        if (count > 0)
            options.count = count;
        options.recordPath = recordPath;
        options.json = json;
        cli::StationHooks hooks;
        if (sim) {
            options.poll = std::chrono::milliseconds(20);
            hooks.handled = [&](const std::string& path) {
                sim->remove(path);
                if (nextSimulated < simulated.size()) {
                    cli::PlugSimulated(*sim, simulated[nextSimulated], static_cast<int>(nextSimulated));
                    ++nextSimulated;
                }
            };
            hooks.exhausted = [&] { return nextSimulated >= simulated.size(); };
        }
        // The station's lines are its output; messages go to standard error.
        Output stationLog(false);
        const int status = cli::RunStation(*transport, link, *profile, profilePath, options, hooks, stopRequested,
                                           std::cout, stationLog.sink());
        return status;
    }

    limer::InstrumentEntry instrument;
    if (const int status = OpenInstrument(*transport, link, selection, out, &instrument))
        return out.finish(status);
    const std::uint16_t series = instrument.series;

    if (read->parsed()) {
        std::set<cli::Section> sections;
        for (const auto& name : readSections)
            sections.insert(*cli::SectionNamed(name));
        if (sections.empty())
            sections = {cli::Section::Logger, cli::Section::WiFi};
        if (withCalibration)
            sections.insert({cli::Section::Calibration, cli::Section::Instrument});
        const cli::ReadResult result = cli::ReadInstrument(link, series, sections, out.sink());
        if (result.status != cli::kExitDone)
            return out.finish(result.status);
        const std::string text = cli::WriteProfile(result.profile, withPassword,
                                                   HeaderComment(cli::SerialText(instrument.serialNumber), series));
        if (!readOutput.empty()) {
            if (!cli::WriteProfileFile(readOutput, text, withPassword)) {
                out.message(readOutput + ": cannot be written");
                return out.finish(cli::kExitBadInput);
            }
        } else if (!json) {
            std::cout << text;
        }
        if (json) {
            std::ostringstream asJson;
            asJson << toml::json_formatter{toml::parse(text)};
            out.doc()["profile"] = nlohmann::json::parse(asJson.str());
        }
        return out.finish(cli::kExitDone);
    }
    if (apply->parsed())
        return out.finish(cli::ApplyProfile(link, series, *profile, profilePath, out.sink()));
    if (clock->parsed()) {
        std::optional<cli::ClockReading> reading;
        const int status = cli::ShowClock(link, sync, out.sink(), &reading);
        if (reading) {
            char when[32];
            const auto& c = reading->instrument;
            std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                          c.second);
            out.doc()["clock"] = when;
            out.doc()["offset_seconds"] = reading->offsetSeconds;
            if (!json)
                std::cout << when << "  " << (reading->offsetSeconds >= 0 ? "+" : "") << reading->offsetSeconds
                          << " с от часов компьютера\n";
        }
        return out.finish(status);
    }
    if (erase->parsed())
        return out.finish(cli::EraseInstrument(link, out.sink()));
    if (initialise->parsed())
        return out.finish(cli::InitialiseInstrument(link, out.sink()));
    return out.finish(cli::kExitBadInput);
}
