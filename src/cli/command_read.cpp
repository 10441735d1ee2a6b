// limerctl read: one instrument's settings into a profile.
#include <toml++/toml.h>
#include <CLI/CLI.hpp>
#include <sstream>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/operations.h"
#include "cli/platform.h"
#include "cli/session.h"
#include "cli/text.h"

namespace limer::cli {

namespace {

// The password note is added only when the Wi-Fi section was read and its password was left out.
std::string HeaderComment(const std::string& serial, std::uint16_t series, bool withoutPassword)
{
    std::string header = "ЛИМЕР instrument profile, read by limerctl from " + serial + " (series "
                         + std::to_string(series) + ").\nApply it with: limerctl apply FILE";
    if (withoutPassword)
        header += "\nThe network password is not in this file: apply keeps the instrument's own.";
    return header;
}

class ReadCommand : public Command {
public:
    void declare(CLI::App& command) override
    {
        // IsMember limits the names to these four, so each name that reaches SectionNamed below is
        // one of them.
        command
            .add_option("SECTIONS", sections_,
                        "Sections to read: logger, wifi, calibration, instrument (default: logger and wifi)")
            ->check(CLI::IsMember({"logger", "wifi", "calibration", "instrument"}));
        command.add_option("-o,--output", output_, "Write the profile to FILE instead of standard output")
            ->option_text("FILE");
        command.add_flag(
            "--with-password", withPassword_,
            "Keep the Wi-Fi network password in the profile (the file is made readable by its owner alone)");
        command.add_flag("--calibration", withCalibration_,
                         "Also read the calibration and the instrument number (they belong to this instrument alone)");
    }

    int run(Session& session) override
    {
        // "-o -" means standard output, the same as no -o.
        if (output_ == "-")
            output_.clear();
        InstrumentEntry instrument;
        if (const int status = session.openInstrument(&instrument))
            return session.finish(status);
        Output& out = session.out();
        const std::uint16_t series = instrument.series;

        std::set<Section> sections;
        for (const auto& name : sections_)
            sections.insert(*SectionNamed(name));
        // Only an explicitly named wifi is refused for a series without Wi-Fi; the default set is
        // filled in after this check.
        if (sections.contains(Section::WiFi) && !HasWiFi(series)) {
            out.message(NoWiFiLine(series));
            return session.finish(kExitFailed);
        }
        if (sections.empty())
            sections = {Section::Logger, Section::WiFi};
        // --calibration adds both per-instrument sections to the named set or to the default one.
        if (withCalibration_)
            sections.insert({Section::Calibration, Section::Instrument});
        ReadResult result =
            ReadInstrument(session.link(), series, sections, out.sink(), [&] { return session.stopping(); });
        // Any status but kExitDone from the reading ends the command before anything is written.
        if (result.status != kExitDone)
            return session.finish(result.status);

        const std::string serial = SerialText(instrument.serialNumber);
        // The serial goes into the profile only when the profile holds a section that belongs to
        // this one instrument.
        if (result.profile.sections.contains(Section::Calibration)
            || result.profile.sections.contains(Section::Instrument))
            result.profile.serial = serial;
        const bool passwordLeftOut = !withPassword_ && result.profile.sections.contains(Section::WiFi);
        const std::string text =
            WriteProfile(result.profile, withPassword_, HeaderComment(serial, series, passwordLeftOut));
        // WriteProfileFile returns an empty reason on success; withPassword_ is passed to it as
        // well.
        if (!output_.empty()) {
            if (const std::string reason = WriteProfileFile(output_, text, withPassword_); !reason.empty()) {
                out.message(output_ + ": cannot be written: " + reason);
                return session.finish(kExitFailed);
            }
        } else if (!out.json() && !out.print(text)) {
            return session.finish(kExitFailed);
        }
        if (out.json()) {
            std::ostringstream asJson;
            // The JSON is made from the written TOML text, parsed back with toml++, so it holds
            // exactly what the file says, with the password left out or not.
            asJson << toml::json_formatter{toml::parse(text)};
            out.doc()["profile"] = nlohmann::json::parse(asJson.str());
        }
        return session.finish(kExitDone);
    }

private:
    std::vector<std::string> sections_;
    std::string output_;
    bool withPassword_ = false;
    bool withCalibration_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeReadCommand() { return std::make_unique<ReadCommand>(); }

}  // namespace limer::cli
