/*
 * Runs limerctl's operations on one opened instrument through the same page functions the window
 * uses: reading chosen sections into a profile, checking a profile without sending anything,
 * applying it save by save, and the clock, erase and initialise actions. Each page call returns an
 * OpResult. Logged hands its log lines and error box to the LineSink, and Take copies its setting
 * updates into one section's Fields. ApplyProfile runs CheckProfile first, so no save starts on a
 * profile with a known mistake. A stopping callback is asked between sections or saves, never
 * inside one page call, and ExitStatusOf turns each outcome into the exit status.
 */
#include "cli/operations.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "device/params.h"
#include "device/series.h"
#include "pages/calibration.h"
#include "pages/clock.h"
#include "pages/general.h"
#include "pages/logger.h"
#include "pages/wifi.h"

namespace limer::cli {

namespace {

constexpr const char* kClockSetMessage = "Часы прибора установлены по часам компьютера";
constexpr const char* kClockImplausibleMessage = "ОШИБКА! Часы прибора показывают недостоверное время";

// Each call builds a new FactoryDefaults and loads the factory values into it, so no two callers
// share one.
FactoryDefaults LoadedDefaults()
{
    FactoryDefaults d;
    d.LoadFactoryDefaults();
    return d;
}

// Logs the operation's lines and says whether it ended done.
bool Logged(const pages::OpResult& r, const LineSink& log)
{
    for (const pages::LogLine& line : r.log)
        log(line.text);
    // The error box comes after the ordinary lines. Any outcome other than Done counts as not
    // done, so Refused and Failed both make the callers stop.
    if (r.errorBox)
        log(*r.errorBox);
    return r.outcome == pages::Outcome::Done;
}

// Takes the settings of a section the operation filled.
void Take(const pages::OpResult& r, Section section, Fields& fields)
{
    for (const pages::SettingUpdate& u : r.updates) {
        const auto key = KeyOfField(u.setting);
        // Updates whose setting has no key, or whose key is in another section, are skipped, so a
        // page that fills settings of several sections adds only its own. An update overwrites a
        // value already in the fields.
        if (key && key->section == section)
            fields[u.setting] = u.value;
    }
}

// The section's values with the moment of the save as the window's date and
// time pickers would show it.
Fields LogInput(const Fields& f)
{
    Fields in = f;
    // Any Clock value the profile gave is overwritten. ApplyProfile calls this inside its save
    // lambda, so the time is taken when that save runs, not when the profile was checked.
    in[pages::SettingId::Clock] = pages::LocalCalendarTime(std::chrono::system_clock::now());
    return in;
}

// The two pressure coefficients have no whole-page call: each is read, checked and written on its
// own, in this order, after the temperature and humidity pages.
constexpr pages::SettingId kPressureOps[] = {pages::SettingId::PressOffset, pages::SettingId::PressSlope};

// A profile's mistakes shown at most; more would bury the first ones.
constexpr std::size_t kProblemsShown = 20;

// What the Wi-Fi checks see in place of a password the profile leaves to
// the instrument: one they pass. It is never sent.
constexpr const char* kCheckedPassword = "kept";

Fields WithPassword(Fields fields, const std::string& password)
{
    // try_emplace leaves a password the section already has untouched; only a section without one
    // gets the given text.
    fields.try_emplace(pages::SettingId::Password, password);
    return fields;
}

std::string RefusalText(const pages::OpResult& r)
{
    // The reason shown for a refusal: the error box when there is one, else the last log line,
    // else an empty string.
    return r.errorBox ? *r.errorBox : (r.log.empty() ? std::string{} : r.log.back().text);
}

}  // namespace

// True when the series has every ability the Wi-Fi page needs.
bool HasWiFi(std::uint16_t series) { return HasAbility(series, pages::PageNeeds(pages::Page::WiFi)); }

std::string NoWiFiLine(std::uint16_t series)
{
    return "ОШИБКА! У прибора ЛИМЕР " + std::to_string(series) + "-й серии нет Wi-Fi";
}

// Refused means the input was wrong (kExitBadInput) and Failed means the exchange went wrong
// (kExitFailed). The return after the switch covers a value outside the three enumerators.
int ExitStatusOf(pages::Outcome outcome)
{
    switch (outcome) {
    case pages::Outcome::Done:
        return kExitDone;
    case pages::Outcome::Refused:
        return kExitBadInput;
    case pages::Outcome::Failed:
        return kExitFailed;
    }
    return kExitFailed;
}

ReadResult ReadInstrument(DeviceLink& link, std::uint16_t series, const std::set<Section>& sections,
                          const LineSink& log, const std::function<bool()>& stopping)
{
    ReadResult out;
    const FactoryDefaults defaults = LoadedDefaults();
    // Sets the status and returns the profile as filled so far: sections read earlier stay in it,
    // and so do the defaults of the section that failed.
    auto failed = [&](const pages::OpResult& r) {
        out.status = ExitStatusOf(r.outcome);
        return out;
    };
    // Returns true when stopping asks to stop or the status is already kExitInterrupted. An empty
    // stopping callback never asks.
    auto stopped = [&] {
        if (stopping && stopping())
            out.status = kExitInterrupted;
        return out.status == kExitInterrupted;
    };

    if (sections.contains(Section::Logger)) {
        Fields& fields = out.profile.sections[Section::Logger];
        // What the page shows before a read: an instrument without critical
        // levels leaves the defaults in their fields.
        Take(pages::FillLogDefaults(defaults), Section::Logger, fields);
        pages::LogReadOutcome read;
        // Up to kLogReadAttempts reads, each told its attempt number. The loop ends at the first
        // kOpComplete; otherwise the last attempt's result is kept. For example, with three
        // attempts where none completes, the third result is logged and judged.
        for (int attempt = 1; attempt <= pages::kLogReadAttempts; ++attempt) {
            read = pages::ReadLogSettings(link, series, attempt);
            if (read.status == pages::kOpComplete)
                break;
        }
        // Only the kept attempt's lines are logged; earlier attempts leave no lines.
        if (!Logged(read.result, log))
            return failed(read.result);
        Take(read.result, Section::Logger, fields);
    }
    if (stopped())
        return out;
    // A Wi-Fi section asked of a series without Wi-Fi is skipped here without a line, and the
    // profile gets no [wifi] section.
    if (sections.contains(Section::WiFi) && HasWiFi(series)) {
        const pages::OpResult r = pages::ReadWiFiSettings(link);
        if (!Logged(r, log))
            return failed(r);
        Take(r, Section::WiFi, out.profile.sections[Section::WiFi]);
    }
    if (stopped())
        return out;
    if (sections.contains(Section::Calibration)) {
        Fields& fields = out.profile.sections[Section::Calibration];
        // Any failing read ends the whole read, leaving the calibration fields only partly filled.
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi}) {
            const pages::OpResult r = pages::CalibrationReadAll(page, link);
            if (!Logged(r, log))
                return failed(r);
            Take(r, Section::Calibration, fields);
        }
        for (pages::SettingId op : kPressureOps) {
            const pages::OpResult r = pages::CalibrationSingleRead(op, link);
            if (!Logged(r, log))
                return failed(r);
            Take(r, Section::Calibration, fields);
        }
    }
    if (stopped())
        return out;
    if (sections.contains(Section::Instrument)) {
        const pages::OpResult r = pages::GeneralReadNumber(link);
        if (!Logged(r, log))
            return failed(r);
        Take(r, Section::Instrument, out.profile.sections[Section::Instrument]);
    }
    return out;
}

int CheckProfile(const Profile& profile, const std::string& sourceName, const std::optional<Target>& target,
                 const ApplyOptions& options, const LineSink& log)
{
    // The problems found while parsing come first; any of them already make the status
    // kExitBadInput.
    std::vector<ProfileProblem> problems = profile.problems;
    int status = problems.empty() ? kExitDone : kExitBadInput;
    const auto& s = profile.sections;
    // A profile with neither settings nor parse problems is itself a mistake.
    if (s.empty() && problems.empty()) {
        log(sourceName + ": the profile holds no settings");
        return kExitBadInput;
    }

    // Each save's checks stop at their first refusal; the refused value is
    // then replaced by the page's default and the checks run again, so that
    // every mistake of the section is found in one run.
    const FactoryDefaults defaults = LoadedDefaults();
    // A setting the profile gave no usable value is said already: its
    // default stands in, so that the others are judged as they would be.
    auto everyRefusal = [&](Fields values, const pages::OpResult& filled, auto check) {
        // refused starts with the unusable settings, which are already reported, so a check that
        // refuses one of them ends the loop without a second report. Their values are replaced by
        // the defaults the page would fill.
        std::set<pages::SettingId> refused = profile.unusable;
        for (const pages::SettingUpdate& u : filled.updates)
            if (profile.unusable.contains(u.setting))
                values[u.setting] = u.value;
        // Each pass runs the check. A refusal of a setting not seen before is recorded at that
        // setting's profile line (0 when it has none), and the value is replaced by its default,
        // if filled has one. Example: A is refused, recorded and defaulted; then B is refused,
        // recorded and defaulted; the third pass passes. The loop ends because refused only grows.
        for (;;) {
            const auto checked = check(values);
            const auto* r = std::get_if<pages::Refusal>(&checked);
            if (!r || !refused.insert(r->setting).second)
                break;  // passed, or its default is refused too: nothing more to learn
            const auto line = profile.lines.find(r->setting);
            problems.push_back({line != profile.lines.end() ? line->second : 0,
                                DescribeField(profile, sourceName, r->setting, RefusalText(r->result))});
            // Each recorded refusal sets the status from its own outcome.
            status = ExitStatusOf(r->result.outcome);
            for (const pages::SettingUpdate& u : filled.updates)
                if (u.setting == r->setting)
                    values[r->setting] = u.value;
        }
    };
    // An empty result gives no defaults, so a refused pressure or instrument-number value stays.
    // The next pass refuses the same setting again, and the loop ends after one report.
    const pages::OpResult noDefaults;
    if (auto it = s.find(Section::Logger); it != s.end())
        everyRefusal(LogInput(it->second), pages::FillLogDefaults(defaults),
                     [](const Fields& v) { return pages::CheckLogSettings(v); });
    // kCheckedPassword stands in only when the section has no password, and the Wi-Fi defaults are
    // filled with the same text.
    if (auto it = s.find(Section::WiFi); it != s.end())
        everyRefusal(WithPassword(it->second, kCheckedPassword), pages::FillWiFiDefaults(kCheckedPassword),
                     [](const Fields& v) { return pages::CheckWiFiSettings(v); });
    if (auto it = s.find(Section::Calibration); it != s.end()) {
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi})
            everyRefusal(it->second, pages::FillCalibrationDefaults(pages::PageOf(page), defaults),
                         [page](const Fields& v) { return pages::CalibrationCheckAll(page, v); });
        for (pages::SettingId op : kPressureOps)
            everyRefusal(it->second, noDefaults,
                         [op](const Fields& v) { return pages::CalibrationCheckSingle(op, v); });
    }
    if (auto it = s.find(Section::Instrument); it != s.end())
        everyRefusal(it->second, noDefaults, [](const Fields& v) { return pages::GeneralCheckNumber(v); });

    // Calibration coefficients and the instrument number belong to the
    // instrument they were read from.
    const bool calibration = s.contains(Section::Calibration), number = s.contains(Section::Instrument);
    // --copy-calibration skips the ownership check entirely.
    if ((calibration || number) && !options.copyCalibration) {
        const std::string own = calibration && number ? "[calibration] and [instrument] belong"
                                : calibration         ? "[calibration] belongs"
                                                      : "[instrument] belongs";
        if (!profile.serial) {
            problems.push_back({0, sourceName + ": " + own
                                       + " to one instrument, and this profile names none (no serial key); "
                                         "--copy-calibration writes it anyway"});
            status = kExitBadInput;
        } else if (target && target->serial != *profile.serial) {
            // Only runs when the target is known. A check with no target lets a profile that names
            // a serial pass.
            problems.push_back({profile.serialLine, sourceName + ":" + std::to_string(profile.serialLine) + ": " + own
                                                        + " to instrument " + *profile.serial + ", not to "
                                                        + target->serial + "; --copy-calibration writes it anyway"});
            status = kExitBadInput;
        }
    }

    // stable_sort keeps problems on the same line in the order they were found.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ProfileProblem& a, const ProfileProblem& b) { return a.line < b.line; });
    // Example: 23 problems log the first 20 by line, then "3 more mistakes not shown".
    for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
        log(problems[i].text);
    if (problems.size() > kProblemsShown)
        log(sourceName + ": " + std::to_string(problems.size() - kProblemsShown) + " more mistakes not shown");
    if (status != kExitDone)
        return status;

    // The Wi-Fi ability of the target is judged only after the profile has passed its own checks,
    // and it ends with kExitFailed rather than kExitBadInput.
    if (target && !HasWiFi(target->series) && s.contains(Section::WiFi)) {
        log(NoWiFiLine(target->series));
        return kExitFailed;
    }
    return kExitDone;
}

int ApplyProfile(DeviceLink& link, const Target& target, const Profile& profile, const std::string& sourceName,
                 const ApplyOptions& options, const LineSink& log)
{
    if (const int status = CheckProfile(profile, sourceName, target, options, log); status != kExitDone)
        return status;

    const auto& s = profile.sections;
    // A [wifi] section without its password keeps the instrument's own: it
    // is read before anything is written, and written back as it was.
    std::optional<Fields> wifi;
    if (auto it = s.find(Section::WiFi); it != s.end()) {
        wifi = it->second;
        if (!wifi->contains(pages::SettingId::Password)) {
            // The stop request is asked before this read as well, since the read talks to the
            // instrument.
            if (options.stopping && options.stopping())
                return kExitInterrupted;
            const pages::OpResult read = pages::ReadWiFiSettings(link);
            // A successful read logs nothing; its lines appear only when it does not end done.
            if (read.outcome != pages::Outcome::Done) {
                Logged(read, log);
                return ExitStatusOf(read.outcome);
            }
            // If the read gives several Password updates, the last one wins. If it gives none, the
            // section stays without a password and the check below decides.
            for (const pages::SettingUpdate& u : read.updates)
                if (u.setting == pages::SettingId::Password)
                    (*wifi)[pages::SettingId::Password] = u.value;
            // The instrument's own password is checked too, because a refusal during the save
            // would come after the logger section was already written.
            const auto checked = pages::CheckWiFiSettings(*wifi);
            if (const auto* refusal = std::get_if<pages::Refusal>(&checked)) {
                log("The instrument's own network password cannot be written back, so nothing was written: "
                    + RefusalText(refusal->result));
                return kExitFailed;
            }
        }
    }

    // The saves in the order the window's pages would run them; a stop
    // request is looked at between two, never inside one.
    std::vector<std::function<pages::OpResult()>> saves;
    // The lambdas hold references to link, wifi and the profile's fields. That is sound only
    // because every save runs in the loop below, inside this function.
    if (auto it = s.find(Section::Logger); it != s.end())
        saves.push_back([&, &f = it->second] { return pages::SaveLogSettings(link, LogInput(f)); });
    if (wifi)
        saves.push_back([&] { return pages::SaveWiFiSettings(link, *wifi); });
    if (auto it = s.find(Section::Calibration); it != s.end()) {
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi})
            saves.push_back([&, page, &f = it->second] { return pages::CalibrationWriteAll(page, f, link); });
        for (pages::SettingId op : kPressureOps)
            saves.push_back([&, op, &f = it->second] { return pages::CalibrationSingleWrite(op, f, link); });
    }
    if (auto it = s.find(Section::Instrument); it != s.end())
        saves.push_back([&, &f = it->second] { return pages::GeneralWriteNumber(f, link); });

    // A save that does not end done stops the run with its outcome's status. Saves already made
    // stay on the instrument, and later ones never start.
    for (const auto& save : saves) {
        if (options.stopping && options.stopping())
            return kExitInterrupted;
        const pages::OpResult r = save();
        if (!Logged(r, log))
            return ExitStatusOf(r.outcome);
    }
    return kExitDone;
}

int ShowClock(DeviceLink& link, bool sync, const LineSink& log, std::optional<ClockReading>* reading,
              const std::function<bool()>& stopping)
{
    // The clock is set first and then read back, so the reading shows what the instrument kept.
    if (sync) {
        const pages::ClockDateTime now = pages::LocalCalendarTime(std::chrono::system_clock::now());
        // A false return from setClock is reported as a lost link.
        if (!link.setClock(pages::ClockRecordFor(now.year, now.month, now.day, now.hour, now.minute, now.second))) {
            log(kNoLinkMessage);
            return kExitFailed;
        }
        log(kClockSetMessage);
        // The stop request is asked between the set and the read, never inside either.
        if (stopping && stopping())
            return kExitInterrupted;
    }
    const auto clock = link.readClock();
    // The computer's time is taken right after the read, so the offset compares the two clocks at
    // nearly one moment.
    const auto readAt = std::chrono::system_clock::now();
    if (!clock) {
        log(kNoLinkMessage);
        return kExitFailed;
    }
    if (!pages::ClockPlausible(*clock)) {
        log(kClockImplausibleMessage);
        return kExitFailed;
    }
    ClockReading r;
    // The instrument's year counts from 2000: for example, a reading of 24 becomes 2024.
    r.instrument = {2000 + clock->year, clock->month, clock->day, clock->hour, clock->minute, clock->second};
    // InstrumentClock compares the instrument's time with readAt; per the header, the offset is
    // the instrument's time minus the computer's. reading must not be null, and it is written only
    // on this path.
    r.offsetSeconds = pages::InstrumentClock{r.instrument, readAt}.offsetFromLocal();
    *reading = r;
    return kExitDone;
}

int EraseInstrument(DeviceLink& link, const LineSink& log)
{
    const pages::OpResult r = pages::EraseLogMemory(link);
    // Done gives kExitDone; any other outcome is mapped by ExitStatusOf after its lines are
    // logged.
    return Logged(r, log) ? kExitDone : ExitStatusOf(r.outcome);
}

int InitialiseInstrument(DeviceLink& link, const LineSink& log)
{
    const pages::OpResult r = pages::GeneralInitialise(LoadedDefaults(), link);
    return Logged(r, log) ? kExitDone : ExitStatusOf(r.outcome);
}

}  // namespace limer::cli
