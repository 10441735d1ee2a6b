// The station in-process: an instrument left plugged in is configured once,
// a new one beside it is configured, and one that cannot be opened is
// reported and recorded without stopping the station.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/profile.h"
#include "cli/station.h"
#include "device/sim_instrument.h"

namespace {

using namespace limer;

const char* const kProfile = R"(format = "limer-profile"
version = 1

[logger]
interval = "1 минута"
temperature = true
humidity = false
pressure = true
t_min = -10
t_max = 30
rh_min = 5
rh_max = 95
)";

std::shared_ptr<SimInstrument> Instrument(const char32_t* serial)
{
    SimInstrument::Options o;
    o.serial = serial;
    return std::make_shared<SimInstrument>(o);
}

int Saves(const SimInstrument& s)
{
    int n = 0;
    for (const Report& r : s.received())
        n += r[1] == cmdSetClock;
    return n;
}

TEST(Station, ConfiguresEachNewInstrumentOnceWhileOthersStayPluggedIn)
{
    SimTransport transport;
    DeviceLink link;
    auto first = Instrument(U"18000001");
    auto second = Instrument(U"18000002");
    auto locked = Instrument(U"18000003");
    transport.add(first, "sim:0");

    // After the first: the second comes beside it, and the first stays.
    // After the second: one that cannot be opened comes too.
    int handled = 0;
    int idlePolls = 0;
    cli::StationHooks hooks;
    hooks.handled = [&](const std::string&) {
        ++handled;
        if (handled == 1) {
            transport.add(second, "sim:1");
        } else if (handled == 2) {
            transport.add(locked, "sim:2");
            transport.setOpenFailure("sim:2", OpenFailure{true, {}});
        }
    };
    // Several polls with all three present and nothing new before it ends.
    hooks.exhausted = [&] { return ++idlePolls > 3; };

    const std::string record = (std::filesystem::temp_directory_path() / "limer-station-test.csv").string();
    std::filesystem::remove(record);
    std::string reason;
    auto recordFile = cli::StationRecord::Open(record, &reason);
    ASSERT_TRUE(recordFile) << reason;
    cli::StationOptions options;
    options.poll = std::chrono::milliseconds(1);
    options.count = 10;  // a station that configured one twice would go on; this ends it
    std::atomic<bool> stop{false};
    std::ostringstream out;
    std::vector<std::string> lines;
    const cli::Profile profile = cli::ParseProfile(kProfile, "p.toml");

    const int status = cli::RunStation(
        transport, link, profile, "p.toml", options, hooks, recordFile.get(), [&] { return stop.load(); },
        [&](const std::string& line) { return bool(out << line); }, [&](const std::string& l) { lines.push_back(l); });
    recordFile.reset();

    EXPECT_EQ(status, cli::kExitFailed) << out.str();
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(Saves(*first), 1);
    EXPECT_EQ(Saves(*second), 1);
    EXPECT_EQ(first->param(paramLogInterval), 5);
    EXPECT_EQ(second->param(paramLogChannels), 5);
    EXPECT_NE(out.str().find("18000003  серия 24  no access"), std::string::npos) << out.str();

    std::vector<std::string> rows;
    {
        // Closed before the file is removed: Windows removes no open file.
        std::ifstream in(record);
        for (std::string row; std::getline(in, row);)
            rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[3].find("no access,"), std::string::npos) << rows[3];
    EXPECT_NE(rows[3].find("Прибор ЛИМЕР подключен, но открыть его не удалось: нет доступа к устройству"),
              std::string::npos)
        << rows[3];
    std::filesystem::remove(record);
}

TEST(Station, StopsWhenAsked)
{
    SimTransport transport;
    DeviceLink link;
    std::atomic<bool> stop{true};
    std::ostringstream out;
    cli::StationOptions options;
    EXPECT_EQ(cli::RunStation(
                  transport, link, cli::ParseProfile(kProfile, "p.toml"), "p.toml", options, {}, nullptr,
                  [&] { return stop.load(); }, [&](const std::string& line) { return bool(out << line); },
                  [](const std::string&) {}),
              cli::kExitDone);
    EXPECT_EQ(out.str(), "");
}

TEST(Station, RecordFieldsAreQuotedWhereCsvNeedsIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(cli::CsvField(text), expected) << text;
}

}  // namespace
