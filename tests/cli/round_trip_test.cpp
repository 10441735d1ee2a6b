// Read -> profile text -> apply, in-process on simulated instruments: the
// profile carries every value the pages read, and applying it changes
// nothing on the instrument it came from.
#include <gtest/gtest.h>

#include <map>

#include "cli/operations.h"
#include "cli/profile.h"
#include "device/params.h"
#include "device/sim_instrument.h"

namespace {

using namespace limer;
using cli::Section;

// Wires one simulated instrument to its own SimTransport and DeviceLink and collects every line an
// operation emits. The constructor body opens the instrument at the path that add returns and
// hands the handle to link, so link talks to that instrument from construction on. It runs after
// transport and link are default-constructed. No open failure is asked for (nullptr).
struct Bench {
    explicit Bench(std::shared_ptr<SimInstrument> i) : instrument(std::move(i))
    {
        link.setHandle(transport.open(transport.add(instrument), nullptr));
    }
    std::shared_ptr<SimInstrument> instrument;
    SimTransport transport;
    DeviceLink link;
    std::vector<std::string> lines;
    // The lambda captures this, so a Bench must stay where it was built: a copy's sink would still
    // push into the original's lines.
    cli::LineSink sink = [this](const std::string& l) { lines.push_back(l); };
};

// Everything but the memory counter, which no page writes.
std::map<std::uint16_t, std::int32_t> Params(const SimInstrument& s)
{
    // Maps compare key by key, so two results are equal only when every parameter from 0 through
    // paramPort, except paramLogMem, holds the same value on both instruments. Numbers above
    // paramPort are not checked.
    std::map<std::uint16_t, std::int32_t> out;
    for (std::uint16_t n = 0; n <= paramPort; ++n)
        if (n != paramLogMem)
            out[n] = s.param(n);
    return out;
}

// An instrument set up unlike the factory: every section has its own values.
std::shared_ptr<SimInstrument> Configured()
{
    // The values include negative limits and offset, the largest 16-bit port (65535), non-ASCII
    // text, a quoted network name and a comma in the password. That puts signs, quoting and
    // escaping through the profile text. setText takes the field width, 32 or 16.
    auto s = std::make_shared<SimInstrument>();
    s->setParam(paramLogInterval, 9);
    s->setParam(paramLogChannels, 5);
    s->setParam(paramTLimitMin, -155);
    s->setParam(paramTLimitMax, 421);
    s->setParam(paramRHLimitMin, 55);
    s->setParam(paramRHLimitMax, 905);
    s->setParam(paramWiFiInterval, 7);
    s->setText(paramDeviceName, 32, "Склад №3");
    s->setText(paramNetName, 32, "lab \"west\"");
    s->setText(paramPassw, 32, "Tr1cky,pass");
    s->setText(paramIPAddr, 16, "10.20.30.40");
    s->setText(paramMask, 16, "255.255.252.0");
    s->setText(paramGateway, 16, "10.20.28.1");
    s->setParam(paramPort, 65535);
    s->setParam(paramDeviceNumber, 4711);
    s->setParam(paramTempOffset, -12345);
    s->setParam(paramHumiCoeffB1, 77);
    s->setParam(paramPressSlope, 150);
    return s;
}

// kAll makes the first test read and apply every section. kCopy turns on copyCalibration and is
// passed only for the fresh target; the source apply uses the default options.
const std::set<Section> kAll = {Section::Logger, Section::WiFi, Section::Calibration, Section::Instrument};
const cli::ApplyOptions kCopy{.copyCalibration = true, .stopping = {}};

TEST(RoundTrip, ApplyingWhatWasReadLeavesTheInstrumentUnchangedAndCopiesItToAnother)
{
    Bench source(Configured());
    const auto before = Params(*source.instrument);

    // 24 is the series the read assumes for this instrument.
    cli::ReadResult read = cli::ReadInstrument(source.link, 24, kAll, source.sink);
    ASSERT_EQ(read.status, cli::kExitDone);
    // The serial is set to match the one given to the apply on the same instrument.
    read.profile.serial = "18000001";
    // true writes the password into the text; the second test passes false and checks that it is
    // absent.
    const std::string text = cli::WriteProfile(read.profile, true, "");
    const cli::Profile profile = cli::ParseProfile(text, "p.toml");

    source.instrument->clearJournal();
    EXPECT_EQ(cli::ApplyProfile(source.link, {24, "18000001"}, profile, "p.toml", {}, source.sink), cli::kExitDone)
        << text;
    EXPECT_FALSE(source.instrument->received().empty());
    EXPECT_EQ(Params(*source.instrument), before) << text;

    // A fresh instrument given the profile ends up with the same values.
    Bench target(std::make_shared<SimInstrument>());
    // A different serial and kCopy: calibration is copied as well. The network settings must be
    // applied exactly once.
    EXPECT_EQ(cli::ApplyProfile(target.link, {24, "18000002"}, profile, "p.toml", kCopy, target.sink), cli::kExitDone);
    EXPECT_EQ(Params(*target.instrument), before) << text;
    EXPECT_EQ(target.instrument->networkApplyCount(), 1);
}

TEST(RoundTrip, ProfileWithoutThePasswordKeepsEachInstrumentsOwn)
{
    Bench source(Configured());
    const cli::ReadResult read = cli::ReadInstrument(source.link, 24, {Section::Logger, Section::WiFi}, source.sink);
    ASSERT_EQ(read.status, cli::kExitDone);
    // false leaves the password out of the profile. The apply below therefore keeps the target's
    // own password while taking the network name and port from the profile.
    const std::string text = cli::WriteProfile(read.profile, false, "");
    ASSERT_EQ(text.find("Tr1cky,pass"), std::string::npos) << text;
    const cli::Profile profile = cli::ParseProfile(text, "p.toml");
    ASSERT_TRUE(profile.problems.empty());

    auto own = std::make_shared<SimInstrument>();
    own->setText(paramPassw, 32, "Own-secret");
    Bench target(own);
    EXPECT_EQ(cli::ApplyProfile(target.link, {24, "18000001"}, profile, "p.toml", {}, target.sink), cli::kExitDone);
    EXPECT_EQ(own->text(paramPassw, 32), "Own-secret");
    EXPECT_EQ(own->text(paramNetName, 32), "lab \"west\"");
    EXPECT_EQ(own->param(paramPort), 65535);
    // The target's own password must appear in no output line.
    for (const std::string& line : target.lines)
        EXPECT_EQ(line.find("Own-secret"), std::string::npos) << line;

    // An instrument whose own password the page would refuse gets nothing at all.
    auto blank = std::make_shared<SimInstrument>();
    // With an empty own password the apply fails with kExitFailed, every parameter stays as
    // before, and the last line carries the page's own refusal.
    blank->setText(paramPassw, 32, "");
    Bench refused(blank);
    const auto before = Params(*blank);
    EXPECT_EQ(cli::ApplyProfile(refused.link, {24, "18000002"}, profile, "p.toml", {}, refused.sink), cli::kExitFailed);
    EXPECT_EQ(Params(*blank), before);
    EXPECT_EQ(refused.lines.back(),
              "The instrument's own network password cannot be written back, so nothing was written: "
              "ОШИБКА! Пароль сети не задан!");
}

TEST(RoundTrip, SeriesWithoutWiFiReadsNoWiFiAndRefusesAProfileWithIt)
{
    SimInstrument::Options o;
    // Serial 17000001 read as series 23: the read asks for WiFi but returns a profile without that
    // section, and still succeeds.
    o.serial = U"17000001";
    Bench bench(std::make_shared<SimInstrument>(o));
    const cli::ReadResult read = cli::ReadInstrument(bench.link, 23, {Section::Logger, Section::WiFi}, bench.sink);
    ASSERT_EQ(read.status, cli::kExitDone);
    EXPECT_FALSE(read.profile.sections.contains(Section::WiFi));

    Bench other(Configured());
    // A profile with WiFi, read from a configured series-24 instrument (its status is not checked
    // here).
    cli::Profile profile = cli::ReadInstrument(other.link, 24, {Section::Logger, Section::WiFi}, other.sink).profile;
    bench.instrument->clearJournal();
    EXPECT_EQ(cli::ApplyProfile(bench.link, {23, "17000001"}, profile, "p.toml", {}, bench.sink), cli::kExitFailed);
    // The refusal comes before any report: the journal, cleared just before, stays empty.
    EXPECT_TRUE(bench.instrument->received().empty());
    EXPECT_EQ(bench.lines.back(), "ОШИБКА! У прибора ЛИМЕР 23-й серии нет Wi-Fi");
}

TEST(RoundTrip, ReadOfAnImplausibleLoggerRetriesAtOnceThenFails)
{
    Bench bench(std::make_shared<SimInstrument>());
    // A channel value the read judges implausible.
    bench.instrument->setParam(paramLogChannels, 9);
    const cli::ReadResult read = cli::ReadInstrument(bench.link, 24, {Section::Logger}, bench.sink);
    EXPECT_EQ(read.status, cli::kExitFailed);
    EXPECT_EQ(bench.lines.back(), "ОШИБКА! Прочитанные настройки регистратора данных недостоверны");
    int channelReads = 0;
    for (const Report& r : bench.instrument->received())
        channelReads += r[1] == cmdReadParam && GetU16(r, 2) == paramLogChannels;
    EXPECT_EQ(channelReads, 3);
}

}  // namespace
