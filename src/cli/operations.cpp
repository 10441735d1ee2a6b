#include "cli/operations.h"

#include <algorithm>
#include <chrono>

#include "device/params.h"
#include "device/series.h"
#include "pages/calibration.h"
#include "pages/clock.h"
#include "pages/general.h"
#include "pages/logger.h"
#include "pages/wifi.h"

namespace limer::cli {

namespace {

// Profiles write numbers with a point, whatever the locale.
constexpr char32_t kSeparator = U'.';

constexpr const char* kClockSetMessage = "Часы прибора установлены по часам компьютера";
constexpr const char* kClockImplausibleMessage = "ОШИБКА! Часы прибора показывают недостоверное время";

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
    if (r.errorBox)
        log(*r.errorBox);
    return r.outcome == pages::Outcome::Done;
}

// Takes the fields of a section the operation filled.
void Take(const pages::OpResult& r, Section section, Fields& fields)
{
    for (const pages::FieldUpdate& u : r.fields) {
        const std::string name(u.objectName());
        const auto key = KeyOfField(name);
        if (key && key->section == section)
            fields[name] = u.value;
    }
}

const std::string& Text(const Fields& f, const char* field) { return std::get<std::string>(f.at(field)); }

// The moment of a save as the window's date and time pickers would show it.
pages::LogPageInput LogInput(const Fields& f)
{
    pages::LogPageInput in;
    in.intervalIndex = std::get<int>(f.at(pages::Name(pages::FieldId::LogInterval)));
    in.temperature = std::get<bool>(f.at(pages::Name(pages::FieldId::LogTemperature)));
    in.humidity = std::get<bool>(f.at(pages::Name(pages::FieldId::LogHumidity)));
    in.pressure = std::get<bool>(f.at(pages::Name(pages::FieldId::LogPressure)));
    in.tLimitMin = Text(f, pages::Name(pages::FieldId::TLimitMin));
    in.tLimitMax = Text(f, pages::Name(pages::FieldId::TLimitMax));
    in.rhLimitMin = Text(f, pages::Name(pages::FieldId::RHLimitMin));
    in.rhLimitMax = Text(f, pages::Name(pages::FieldId::RHLimitMax));
    const pages::ClockDateTime now = pages::LocalCalendarTime(std::chrono::system_clock::now());
    in.year = now.year, in.month = now.month, in.day = now.day;
    in.hour = now.hour, in.minute = now.minute, in.second = now.second;
    return in;
}

pages::WiFiPageInput WiFiInput(const Fields& f)
{
    pages::WiFiPageInput in;
    in.intervalIndex = std::get<int>(f.at(pages::Name(pages::FieldId::WiFiInterval)));
    in.deviceName = Text(f, pages::Name(pages::FieldId::DeviceName));
    in.netName = Text(f, pages::Name(pages::FieldId::NetName));
    in.password = Text(f, pages::Name(pages::FieldId::Password));
    in.ipAddr = Text(f, pages::Name(pages::FieldId::IPAddr));
    in.mask = Text(f, pages::Name(pages::FieldId::Mask));
    in.gateway = Text(f, pages::Name(pages::FieldId::Gateway));
    in.port = Text(f, pages::Name(pages::FieldId::Port));
    return in;
}

std::map<std::string, std::string> PageTexts(const Fields& f, pages::CalPage page)
{
    std::map<std::string, std::string> texts;
    for (const pages::Field* field : pages::CalibrationFields(page))
        texts[field->objectName] = Text(f, field->objectName);
    return texts;
}

constexpr pages::SingleOpId kPressureOps[] = {pages::SingleOpId::PressOffset, pages::SingleOpId::PressSlope};

// A profile's mistakes shown at most; more would bury the first ones.
constexpr std::size_t kProblemsShown = 20;

// What the Wi-Fi checks see in place of a password the profile leaves to
// the instrument: one they pass. It is never sent.
constexpr const char* kCheckedPassword = "kept";

Fields WithPassword(Fields fields, const std::string& password)
{
    fields.try_emplace(pages::Name(pages::FieldId::Password), pages::FieldValue{password});
    return fields;
}

}  // namespace

std::string NoWiFiLine(std::uint16_t series)
{
    return "ОШИБКА! У прибора ЛИМЕР " + std::to_string(series) + "-й серии нет Wi-Fi";
}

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
    auto stopped = [&] {
        if (stopping && stopping())
            out.status = kExitInterrupted;
        return out.status == kExitInterrupted;
    };
    const FactoryDefaults defaults = LoadedDefaults();
    auto failed = [&](const pages::OpResult& r) {
        out.status = ExitStatusOf(r.outcome);
        return out;
    };

    if (sections.contains(Section::Logger)) {
        Fields& fields = out.profile.sections[Section::Logger];
        // What the page shows before a read: an instrument without critical
        // levels leaves the defaults in their fields.
        Take(pages::FillLogDefaults(defaults, kSeparator), Section::Logger, fields);
        pages::LogReadOutcome read;
        for (int attempt = 1; attempt <= pages::kLogReadAttempts; ++attempt) {
            read = pages::ReadLogSettings(link, series, attempt, kSeparator);
            if (read.status == pages::kOpComplete)
                break;
        }
        if (!Logged(read.result, log))
            return failed(read.result);
        Take(read.result, Section::Logger, fields);
    }
    if (stopped())
        return out;
    if (sections.contains(Section::WiFi) && series >= kWiFiSeries) {
        const pages::OpResult r = pages::ReadWiFiSettings(link);
        if (!Logged(r, log))
            return failed(r);
        Take(r, Section::WiFi, out.profile.sections[Section::WiFi]);
    }
    if (stopped())
        return out;
    if (sections.contains(Section::Calibration)) {
        Fields& fields = out.profile.sections[Section::Calibration];
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi}) {
            const pages::OpResult r = pages::CalibrationReadAll(page, link, kSeparator);
            if (!Logged(r, log))
                return failed(r);
            Take(r, Section::Calibration, fields);
        }
        for (pages::SingleOpId op : kPressureOps) {
            const pages::OpResult r = pages::CalibrationSingleRead(op, link, kSeparator);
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
    std::vector<ProfileProblem> problems = profile.problems;
    int status = problems.empty() ? kExitDone : kExitBadInput;
    const auto& s = profile.sections;
    if (s.empty() && problems.empty()) {
        log(sourceName + ": the profile holds no settings");
        return kExitBadInput;
    }

    // Each save's checks stop at their first refusal; the refused value is
    // then replaced by the page's default and the checks run again, so that
    // every mistake of the section is found in one run.
    const FactoryDefaults defaults = LoadedDefaults();
    auto everyRefusal = [&](Fields fields, const pages::OpResult& filled, auto check) {
        std::set<std::string> refused;
        while (const std::optional<pages::Refusal> r = check(fields)) {
            if (!refused.insert(r->field).second)
                break;  // its default is refused too: nothing more to learn
            const pages::OpResult& result = r->result;
            const std::string what =
                result.errorBox ? *result.errorBox : (result.log.empty() ? std::string{} : result.log.back().text);
            const auto line = profile.lines.find(r->field);
            problems.push_back(
                {line != profile.lines.end() ? line->second : 0, DescribeField(profile, sourceName, r->field, what)});
            status = ExitStatusOf(result.outcome);
            for (const pages::FieldUpdate& u : filled.fields)
                if (u.objectName() == r->field)
                    fields[r->field] = u.value;
        }
    };
    auto refusalOf = [](const auto& checked) -> std::optional<pages::Refusal> {
        if (const auto* r = std::get_if<pages::Refusal>(&checked))
            return *r;
        return std::nullopt;
    };

    if (auto it = s.find(Section::Logger); it != s.end())
        everyRefusal(it->second, pages::FillLogDefaults(defaults, kSeparator),
                     [&](const Fields& f) { return refusalOf(pages::CheckLogSettings(LogInput(f), kSeparator)); });
    if (auto it = s.find(Section::WiFi); it != s.end())
        everyRefusal(WithPassword(it->second, kCheckedPassword), pages::FillWiFiDefaults(kCheckedPassword),
                     [&](const Fields& f) { return refusalOf(pages::CheckWiFiSettings(WiFiInput(f))); });
    if (auto it = s.find(Section::Calibration); it != s.end()) {
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi})
            everyRefusal(
                it->second, pages::FillCalibrationDefaults(pages::PageOf(page), defaults, kSeparator),
                [&](const Fields& f) {
                    return refusalOf(pages::CalibrationCheckAll(page, PageTexts(f, pages::PageOf(page)), kSeparator));
                });
        for (pages::SingleOpId op : kPressureOps)
            everyRefusal(it->second, pages::OpResult{}, [&](const Fields& f) {
                return refusalOf(
                    pages::CalibrationCheckSingle(op, Text(f, pages::SingleOpField(op).objectName), kSeparator));
            });
    }
    if (auto it = s.find(Section::Instrument); it != s.end())
        everyRefusal(it->second, pages::OpResult{}, [&](const Fields& f) {
            return refusalOf(pages::GeneralCheckNumber(Text(f, pages::Name(pages::FieldId::DeviceNumber))));
        });

    // Calibration coefficients and the instrument number belong to the
    // instrument they were read from.
    const bool ownSections = s.contains(Section::Calibration) || s.contains(Section::Instrument);
    if (ownSections && !options.copyCalibration) {
        if (!profile.serial) {
            problems.push_back({0, sourceName
                                       + ": [calibration] and [instrument] belong to one instrument, and this "
                                         "profile names none (no serial key); --copy-calibration writes them anyway"});
            status = kExitBadInput;
        } else if (target && target->serial != *profile.serial) {
            problems.push_back({profile.serialLine, sourceName + ":" + std::to_string(profile.serialLine)
                                                        + ": [calibration] and [instrument] belong to instrument "
                                                        + *profile.serial + ", not to " + target->serial
                                                        + "; --copy-calibration writes them anyway"});
            status = kExitBadInput;
        }
    }

    std::stable_sort(problems.begin(), problems.end(),
                     [](const ProfileProblem& a, const ProfileProblem& b) { return a.line < b.line; });
    for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
        log(problems[i].text);
    if (problems.size() > kProblemsShown)
        log(sourceName + ": " + std::to_string(problems.size() - kProblemsShown) + " more mistakes not shown");
    if (status != kExitDone)
        return status;

    if (target && target->series < kWiFiSeries && s.contains(Section::WiFi)) {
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
        const std::string password = pages::Name(pages::FieldId::Password);
        if (!wifi->contains(password)) {
            if (options.stopping && options.stopping())
                return kExitInterrupted;
            const pages::OpResult read = pages::ReadWiFiSettings(link);
            if (read.outcome != pages::Outcome::Done) {
                Logged(read, log);
                return ExitStatusOf(read.outcome);
            }
            for (const pages::FieldUpdate& u : read.fields)
                if (u.field == pages::FieldId::Password)
                    (*wifi)[password] = u.value;
            const auto checked = pages::CheckWiFiSettings(WiFiInput(*wifi));
            if (const auto* refusal = std::get_if<pages::Refusal>(&checked)) {
                const pages::OpResult& r = refusal->result;
                log("The instrument's own network password cannot be written back, so nothing was written: "
                    + (r.errorBox ? *r.errorBox : (r.log.empty() ? std::string{} : r.log.back().text)));
                return kExitFailed;
            }
        }
    }

    // The saves in the order the window's pages would run them; a stop
    // request is looked at between two, never inside one.
    std::vector<std::function<pages::OpResult()>> saves;
    if (auto it = s.find(Section::Logger); it != s.end())
        saves.push_back([&, &f = it->second] { return pages::SaveLogSettings(link, LogInput(f), kSeparator); });
    if (wifi)
        saves.push_back([&] { return pages::SaveWiFiSettings(link, WiFiInput(*wifi)); });
    if (auto it = s.find(Section::Calibration); it != s.end()) {
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi})
            saves.push_back([&, page, &f = it->second] {
                return pages::CalibrationWriteAll(page, PageTexts(f, pages::PageOf(page)), link, kSeparator);
            });
        for (pages::SingleOpId op : kPressureOps)
            saves.push_back([&, op, &f = it->second] {
                return pages::CalibrationSingleWrite(op, Text(f, pages::SingleOpField(op).objectName), link,
                                                     kSeparator);
            });
    }
    if (auto it = s.find(Section::Instrument); it != s.end())
        saves.push_back([&, &f = it->second] {
            return pages::GeneralWriteNumber(Text(f, pages::Name(pages::FieldId::DeviceNumber)), link);
        });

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
    if (sync) {
        const pages::ClockDateTime now = pages::LocalCalendarTime(std::chrono::system_clock::now());
        if (!link.setClock(pages::ClockRecordFor(now.year, now.month, now.day, now.hour, now.minute, now.second))) {
            log(kNoLinkMessage);
            return kExitFailed;
        }
        log(kClockSetMessage);
        if (stopping && stopping())
            return kExitInterrupted;
    }
    const auto clock = link.readClock();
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
    r.instrument = {2000 + clock->year, clock->month, clock->day, clock->hour, clock->minute, clock->second};
    r.offsetSeconds = pages::InstrumentClock{r.instrument, readAt}.offsetFromLocal();
    *reading = r;
    return kExitDone;
}

int EraseInstrument(DeviceLink& link, const LineSink& log)
{
    const pages::OpResult r = pages::EraseLogMemory(link);
    return Logged(r, log) ? kExitDone : ExitStatusOf(r.outcome);
}

int InitialiseInstrument(DeviceLink& link, const LineSink& log)
{
    const pages::OpResult r = pages::GeneralInitialise(LoadedDefaults(), link);
    return Logged(r, log) ? kExitDone : ExitStatusOf(r.outcome);
}

}  // namespace limer::cli
