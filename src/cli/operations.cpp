#include "cli/operations.h"

#include <chrono>
#include <ctime>

#include "device/local_time.h"
#include "device/params.h"
#include "device/series.h"
#include "pages/calibration.h"
#include "pages/general.h"
#include "pages/logger.h"
#include "pages/wifi.h"

namespace limer::cli {

namespace {

// Profiles write numbers with a point, whatever the locale.
constexpr char32_t kSeparator = U'.';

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
    const std::tm now = LocalTime(std::time(nullptr));
    in.year = now.tm_year + 1900, in.month = now.tm_mon + 1, in.day = now.tm_mday;
    in.hour = now.tm_hour, in.minute = now.tm_min, in.second = now.tm_sec;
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
    if (sections.contains(Section::WiFi) && HasAbility(series, Ability::WiFi)) {
        const pages::OpResult r = pages::ReadWiFiSettings(link);
        if (!Logged(r, log))
            return failed(r);
        Take(r, Section::WiFi, out.profile.sections[Section::WiFi]);
    }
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
        log(DescribeField(profile, sourceName, refusal.field, what));
        return ExitStatusOf(r.outcome);
    };
    const auto& s = profile.sections;
    if (auto it = s.find(Section::Logger); it != s.end()) {
        const auto checked = pages::CheckLogSettings(LogInput(it->second), kSeparator);
        if (auto* r = std::get_if<pages::Refusal>(&checked))
            return refused(*r);
    }
    if (auto it = s.find(Section::WiFi); it != s.end()) {
        const auto checked = pages::CheckWiFiSettings(WiFiInput(it->second));
        if (auto* r = std::get_if<pages::Refusal>(&checked))
            return refused(*r);
    }
    if (auto it = s.find(Section::Calibration); it != s.end()) {
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi}) {
            const auto checked =
                pages::CalibrationCheckAll(page, PageTexts(it->second, pages::PageOf(page)), kSeparator);
            if (auto* r = std::get_if<pages::Refusal>(&checked))
                return refused(*r);
        }
        for (pages::SingleOpId op : kPressureOps) {
            const auto checked =
                pages::CalibrationCheckSingle(op, Text(it->second, pages::SingleOpField(op).objectName), kSeparator);
            if (auto* r = std::get_if<pages::Refusal>(&checked))
                return refused(*r);
        }
    }
    if (auto it = s.find(Section::Instrument); it != s.end()) {
        const auto checked = pages::GeneralCheckNumber(Text(it->second, pages::Name(pages::FieldId::DeviceNumber)));
        if (auto* r = std::get_if<pages::Refusal>(&checked))
            return refused(*r);
    }
    if (series && !HasAbility(*series, Ability::WiFi) && s.contains(Section::WiFi)) {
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
        if (const int status = run(pages::SaveLogSettings(link, LogInput(it->second), kSeparator)))
            return status;
    if (auto it = s.find(Section::WiFi); it != s.end())
        if (const int status = run(pages::SaveWiFiSettings(link, WiFiInput(it->second))))
            return status;
    if (auto it = s.find(Section::Calibration); it != s.end()) {
        for (pages::CoeffPage page : {pages::CoeffPage::Temp, pages::CoeffPage::Humi})
            if (const int status =
                    run(pages::CalibrationWriteAll(page, PageTexts(it->second, pages::PageOf(page)), link, kSeparator)))
                return status;
        for (pages::SingleOpId op : kPressureOps)
            if (const int status = run(pages::CalibrationSingleWrite(
                    op, Text(it->second, pages::SingleOpField(op).objectName), link, kSeparator)))
                return status;
    }
    if (auto it = s.find(Section::Instrument); it != s.end())
        if (const int status =
                run(pages::GeneralWriteNumber(Text(it->second, pages::Name(pages::FieldId::DeviceNumber)), link)))
            return status;
    return kExitDone;
}

int ShowClock(DeviceLink& link, bool sync, const LineSink& log, std::optional<ClockReading>* reading)
{
    if (sync) {
        const std::tm now = LocalTime(std::time(nullptr));
        if (!link.setClock(pages::ClockRecordFor(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour,
                                                 now.tm_min, now.tm_sec))) {
            log(kNoLinkMessage);
            return kExitFailed;
        }
        log(kClockSetMessage);
    }
    const auto clock = link.readClock();
    const std::time_t computer = std::time(nullptr);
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
    std::tm tm{};
    tm.tm_year = r.instrument.year - 1900, tm.tm_mon = r.instrument.month - 1, tm.tm_mday = r.instrument.day;
    tm.tm_hour = r.instrument.hour, tm.tm_min = r.instrument.minute, tm.tm_sec = r.instrument.second;
    tm.tm_isdst = -1;
    r.offsetSeconds = static_cast<long long>(std::mktime(&tm)) - static_cast<long long>(computer);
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
