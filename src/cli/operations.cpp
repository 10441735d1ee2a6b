#include "cli/operations.h"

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

constexpr const char* kClockSetMessage = "Часы прибора установлены по часам компьютера";
constexpr const char* kClockImplausibleMessage = "ОШИБКА! Часы прибора показывают недостоверное время";

std::string NoWiFiLine(std::uint16_t series)
{
    return "ОШИБКА! У прибора ЛИМЕР " + std::to_string(series) + "-й серии нет Wi-Fi";
}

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

// Takes the settings of a section the operation filled.
void Take(const pages::OpResult& r, Section section, Fields& fields)
{
    for (const pages::SettingUpdate& u : r.updates) {
        const auto key = KeyOfField(u.setting);
        if (key && key->section == section)
            fields[u.setting] = u.value;
    }
}

// The section's values with the moment of the save as the window's date and
// time pickers would show it.
Fields LogInput(const Fields& f)
{
    Fields in = f;
    in[pages::SettingId::Clock] = pages::LocalCalendarTime(std::chrono::system_clock::now());
    return in;
}

bool HasWiFi(std::uint16_t series) { return HasAbility(series, pages::PageNeeds(pages::Page::WiFi)); }

constexpr pages::SettingId kPressureOps[] = {pages::SettingId::PressOffset, pages::SettingId::PressSlope};

}  // namespace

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
                          const LineSink& log)
{
    ReadResult out;
    const FactoryDefaults defaults = LoadedDefaults();
    auto failed = [&](const pages::OpResult& r) {
        out.status = ExitStatusOf(r.outcome);
        return out;
    };

    if (sections.contains(Section::Logger)) {
        Fields& fields = out.profile.sections[Section::Logger];
        // What the page shows before a read: an instrument without critical
        // levels leaves the defaults in their fields.
        Take(pages::FillLogDefaults(defaults), Section::Logger, fields);
        pages::LogReadOutcome read;
        for (int attempt = 1; attempt <= pages::kLogReadAttempts; ++attempt) {
            read = pages::ReadLogSettings(link, series, attempt);
            if (read.status == pages::kOpComplete)
                break;
        }
        if (!Logged(read.result, log))
            return failed(read.result);
        Take(read.result, Section::Logger, fields);
    }
    if (sections.contains(Section::WiFi) && HasWiFi(series)) {
        const pages::OpResult r = pages::ReadWiFiSettings(link);
        if (!Logged(r, log))
            return failed(r);
        Take(r, Section::WiFi, out.profile.sections[Section::WiFi]);
    }
    if (sections.contains(Section::Calibration)) {
        Fields& fields = out.profile.sections[Section::Calibration];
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
    if (sections.contains(Section::Instrument)) {
        const pages::OpResult r = pages::GeneralReadNumber(link);
        if (!Logged(r, log))
            return failed(r);
        Take(r, Section::Instrument, out.profile.sections[Section::Instrument]);
    }
    return out;
}

int CheckProfile(const Profile& profile, const std::string& sourceName, std::optional<std::uint16_t> series,
                 const LineSink& log)
{
    // The first refusal in the order the saves run ends the check.
    auto refused = [&](const pages::Refusal& refusal) {
        const pages::OpResult& r = refusal.result;
        std::string what = r.errorBox ? *r.errorBox : (r.log.empty() ? std::string{} : r.log.back().text);
        log(DescribeField(profile, sourceName, refusal.setting, what));
        return ExitStatusOf(r.outcome);
    };
    const auto& s = profile.sections;
    if (auto it = s.find(Section::Logger); it != s.end()) {
        const auto checked = pages::CheckLogSettings(LogInput(it->second));
        if (auto* r = std::get_if<pages::Refusal>(&checked))
            return refused(*r);
    }
    if (auto it = s.find(Section::WiFi); it != s.end()) {
        const auto checked = pages::CheckWiFiSettings(it->second);
        if (auto* r = std::get_if<pages::Refusal>(&checked))
            return refused(*r);
    }
    if (auto it = s.find(Section::Calibration); it != s.end()) {
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi}) {
            const auto checked = pages::CalibrationCheckAll(page, it->second);
            if (auto* r = std::get_if<pages::Refusal>(&checked))
                return refused(*r);
        }
        for (pages::SettingId op : kPressureOps) {
            const auto checked = pages::CalibrationCheckSingle(op, it->second);
            if (auto* r = std::get_if<pages::Refusal>(&checked))
                return refused(*r);
        }
    }
    if (auto it = s.find(Section::Instrument); it != s.end()) {
        const auto checked = pages::GeneralCheckNumber(it->second);
        if (auto* r = std::get_if<pages::Refusal>(&checked))
            return refused(*r);
    }
    if (series && !HasWiFi(*series) && s.contains(Section::WiFi)) {
        log(NoWiFiLine(*series));
        return kExitFailed;
    }
    return kExitDone;
}

int ApplyProfile(DeviceLink& link, std::uint16_t series, const Profile& profile, const std::string& sourceName,
                 const LineSink& log)
{
    if (const int status = CheckProfile(profile, sourceName, series, log); status != kExitDone)
        return status;

    const auto& s = profile.sections;
    auto run = [&](const pages::OpResult& r) { return Logged(r, log) ? kExitDone : ExitStatusOf(r.outcome); };
    if (auto it = s.find(Section::Logger); it != s.end())
        if (const int status = run(pages::SaveLogSettings(link, LogInput(it->second))))
            return status;
    if (auto it = s.find(Section::WiFi); it != s.end())
        if (const int status = run(pages::SaveWiFiSettings(link, it->second)))
            return status;
    if (auto it = s.find(Section::Calibration); it != s.end()) {
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi})
            if (const int status = run(pages::CalibrationWriteAll(page, it->second, link)))
                return status;
        for (pages::SettingId op : kPressureOps)
            if (const int status = run(pages::CalibrationSingleWrite(op, it->second, link)))
                return status;
    }
    if (auto it = s.find(Section::Instrument); it != s.end())
        if (const int status = run(pages::GeneralWriteNumber(it->second, link)))
            return status;
    return kExitDone;
}

int ShowClock(DeviceLink& link, bool sync, const LineSink& log, std::optional<ClockReading>* reading)
{
    if (sync) {
        const pages::ClockDateTime now = pages::LocalCalendarTime(std::chrono::system_clock::now());
        if (!link.setClock(pages::ClockRecordFor(now.year, now.month, now.day, now.hour, now.minute, now.second))) {
            log(kNoLinkMessage);
            return kExitFailed;
        }
        log(kClockSetMessage);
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
