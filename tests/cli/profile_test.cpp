// The profile format: what a person may write, what is refused with its
// line, and that what limerctl writes reads back as the same field values.
#include <gtest/gtest.h>

#include "cli/profile.h"
#include "pages/logger.h"
#include "pages/wifi.h"

namespace {

using limer::cli::ParseProfile;
using limer::cli::ProfileError;
using limer::cli::Section;
namespace pages = limer::pages;

const char* const kHeader = "format = \"limer-profile\"\nversion = 1\n";

const char* const kLogger = R"(
[logger]
interval = "5 минут"
temperature = true
humidity = false
pressure = true
t_min = -20.5
t_max = 40
rh_min = "10"
rh_max = 90.0
)";

TEST(Profile, ValuesBecomeWhatThePageFieldsWouldHold)
{
    const auto profile = ParseProfile(std::string(kHeader) + kLogger + R"(
[wifi]
interval = 3600
device_name = "Склад 3"
network = "lab"
password = "p\"w"
ip = "10.0.0.7"
mask = "255.255.255.0"
gateway = "10.0.0.1"
port = 8080
)",
                                      "p.toml");
    const auto& log = profile.sections.at(Section::Logger);
    EXPECT_EQ(log.at(pages::Name(pages::FieldId::LogInterval)), pages::FieldValue{4});
    EXPECT_EQ(log.at(pages::Name(pages::FieldId::LogHumidity)), pages::FieldValue{false});
    EXPECT_EQ(log.at(pages::Name(pages::FieldId::TLimitMin)), pages::FieldValue{std::string("-20.5")});
    EXPECT_EQ(log.at(pages::Name(pages::FieldId::TLimitMax)), pages::FieldValue{std::string("40")});
    EXPECT_EQ(log.at(pages::Name(pages::FieldId::RHLimitMin)), pages::FieldValue{std::string("10")});
    // A number stays as written, so that the page converts what the person wrote.
    EXPECT_EQ(log.at(pages::Name(pages::FieldId::RHLimitMax)), pages::FieldValue{std::string("90.0")});
    const auto& wifi = profile.sections.at(Section::WiFi);
    EXPECT_EQ(wifi.at(pages::Name(pages::FieldId::WiFiInterval)), pages::FieldValue{8});  // "1 час"
    EXPECT_EQ(wifi.at(pages::Name(pages::FieldId::Password)), pages::FieldValue{std::string("p\"w")});
    EXPECT_EQ(wifi.at(pages::Name(pages::FieldId::IPAddr)), pages::FieldValue{std::string(" 10.  0.  0.  7")});
    EXPECT_EQ(wifi.at(pages::Name(pages::FieldId::Port)), pages::FieldValue{std::string("8080")});
    EXPECT_EQ(profile.lines.at(pages::Name(pages::FieldId::TLimitMin)), 9);
}

// What a profile is refused with: its first problem, or why it is no profile at all.
std::string Refusal(const std::string& text)
{
    try {
        const auto profile = ParseProfile(text, "p.toml");
        return profile.problems.empty() ? std::string("accepted") : profile.problems.front().text;
    } catch (const ProfileError& e) {
        return e.what();
    }
}

TEST(Profile, RefusedWithTheLineAndKeyNamed)
{
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // part of the message
    };
    const std::string h = kHeader;
    const Case cases[] = {
        {"unknown key", h + "[logger]\ninterval = 5\nspeed = 3\n", "p.toml:5: unknown key speed in [logger]"},
        {"unknown section", h + "\n[clock]\nnow = 1\n", "p.toml:4: unknown key clock"},
        {"unknown top-level key", h + "owner = \"me\"\n", "p.toml:3: unknown key owner"},
        {"wrong type", h + "[logger]\nt_min = true\n", "p.toml:4: [logger] t_min: expected a number"},
        {"missing key", h + "[instrument]\n", "[instrument] number: missing"},
        {"password left out: the instrument's own is kept",
         h
             + "[wifi]\ninterval = 1\ndevice_name = \"a\"\nnetwork = \"b\"\nip = \"1.2.3.4\"\n"
               "mask = \"1.2.3.4\"\ngateway = \"1.2.3.4\"\nport = 1\n",
         "accepted"},
        {"serial not a text", h + "serial = 18000001\n", "p.toml:3: serial: expected the instrument's serial number"},
        {"no such interval", h + "[logger]\ninterval = \"7 минут\"\n",
         "p.toml:4: [logger] interval: no such interval: 7 минут"},
        {"interval seconds not in the list", h + "[logger]\ninterval = 7\n", "[logger] interval: no such interval: 7"},
        {"flag as text", h + "[logger]\ntemperature = \"yes\"\n",
         "p.toml:4: [logger] temperature: expected true or false"},
        {"address as number", h + "[wifi]\nip = 10\n", "[wifi] ip: expected a dotted address"},
        {"no format", "version = 1\n", "not a profile"},
        {"other format", "format = \"other\"\nversion = 1\n", "p.toml:1: not a profile"},
        {"other version", "format = \"limer-profile\"\nversion = 2\n", "p.toml:2: version = 1"},
        {"TOML syntax", h + "[logger\n", "p.toml:3:"},
        {"duplicate key", h + "[instrument]\nnumber = 1\nnumber = 2\n", "p.toml:5:"},
    };
    for (const Case& c : cases) {
        const std::string said = Refusal(c.text);
        EXPECT_NE(said.find(c.expected), std::string::npos) << c.name << ": " << said;
    }
}

TEST(Profile, EveryMistakeIsKeptAndOnlyWholeSectionsAreTaken)
{
    const auto profile = ParseProfile(std::string(kHeader) + kLogger + R"(
[wifi]
interval = 1
colour = "blue"
port = "x"

[instrument]
number = 3
)",
                                      "p.toml");
    std::vector<std::string> said;
    for (const auto& p : profile.problems)
        said.push_back(p.text);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "p.toml:16: unknown key colour in [wifi]",
                        "p.toml:14: [wifi] device_name: missing",
                        "p.toml:14: [wifi] network: missing",
                        "p.toml:14: [wifi] ip: missing",
                        "p.toml:14: [wifi] mask: missing",
                        "p.toml:14: [wifi] gateway: missing",
                    }));
    // The Wi-Fi section is left out of what is checked and applied; the others stand.
    EXPECT_FALSE(profile.sections.contains(Section::WiFi));
    EXPECT_TRUE(profile.sections.contains(Section::Logger));
    EXPECT_TRUE(profile.sections.contains(Section::Instrument));
}

TEST(Profile, WrittenProfileReadsBackAsTheSameFields)
{
    const auto original = ParseProfile(std::string(kHeader) + kLogger + R"(
[wifi]
interval = "24 часа"
device_name = "a \\ b \"c\""
network = "сеть"
password = "secret"
ip = "192.168.001.010"
mask = "255.255.0.0"
gateway = "192.168.1.1"
port = "0"

[calibration]
temp_offset = -0.05
temp_slope = 1
temp_coeff_a1 = 0
temp_coeff_b1 = "5E-5"
temp_coeff_c1 = 30
temp_coeff_alfa1 = 2
humi_offset = 0
humi_slope = 1
humi_coeff_a1 = -1.5
humi_coeff_b1 = 0.005
humi_coeff_c1 = 17
humi_coeff_alfa1 = 2
humi_coeff_a2 = 0.9
humi_coeff_b2 = -0.001
humi_coeff_c2 = 70
humi_coeff_alfa2 = 1
press_offset = 0
press_slope = 1

[instrument]
number = -12
)",
                                       "in.toml");
    const std::string written = limer::cli::WriteProfile(original, true, "comment\nsecond line");
    const auto again = ParseProfile(written, "out.toml");
    EXPECT_EQ(again.sections, original.sections) << written;

    // Without the password, everything else is kept and the key is absent.
    const std::string withoutPassword = limer::cli::WriteProfile(original, false, "");
    EXPECT_EQ(withoutPassword.find("secret"), std::string::npos) << withoutPassword;
    EXPECT_NE(withoutPassword.find("network = \"сеть\""), std::string::npos) << withoutPassword;
}

}  // namespace
