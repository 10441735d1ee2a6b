// The profile format: what a person may write, what is refused with its
// line, and that what limerctl writes reads back as the same values.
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

TEST(Profile, ValuesBecomeWhatThePagesTake)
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
    using S = pages::SettingId;
    // This builds the expected raw setting from a whole number, for comparing the instrument's
    // stored values.
    auto raw = [](std::int64_t value) { return pages::SettingValue{pages::RawValue{true, value}}; };
    const auto& log = profile.sections.at(Section::Logger);
    // An interval given as the page's label ("5 минут") or in seconds (3600 for wifi) becomes the
    // same kind of Choice.
    EXPECT_EQ(log.at(S::LogInterval), pages::SettingValue{pages::Choice{4}});
    EXPECT_EQ(log.at(S::LogHumidity), pages::SettingValue{false});
    // Numbers in the units the page shows, in quotes or not, become the
    // instrument's raw values by the setting's scale.
    EXPECT_EQ(log.at(S::TLimitMin), raw(-205));
    EXPECT_EQ(log.at(S::TLimitMax), raw(400));
    EXPECT_EQ(log.at(S::RHLimitMin), raw(100));
    EXPECT_EQ(log.at(S::RHLimitMax), raw(900));
    const auto& wifi = profile.sections.at(Section::WiFi);
    EXPECT_EQ(wifi.at(S::WiFiInterval), pages::SettingValue{pages::Choice{8}});  // "1 час"
    EXPECT_EQ(wifi.at(S::Password), pages::SettingValue{std::string("p\"w")});
    EXPECT_EQ(wifi.at(S::IPAddr), pages::SettingValue{std::string(" 10.  0.  0.  7")});
    EXPECT_EQ(wifi.at(S::Port), raw(8080));
    EXPECT_EQ(profile.lines.at(S::TLimitMin), 9);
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
        {"number no number", h + "[logger]\nt_max = \"6O\"\n",
         "p.toml:4: [logger] t_max: '6O' is not a valid floating point value"},
        {"whole number with decimals", h + "[instrument]\nnumber = 1.5\n",
         "p.toml:4: [instrument] number: expected a whole number"},
        {"whole number beyond 32 bits", h + "[instrument]\nnumber = 2147483648\n",
         "p.toml:4: [instrument] number: '2147483648' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        const std::string said = Refusal(c.text);
        // Only part of the message is matched, so the cases without a line number pass whatever
        // line is reported.
        EXPECT_NE(said.find(c.expected), std::string::npos) << c.name << ": " << said;
    }
}

TEST(Profile, EveryMistakeIsKept)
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
    // The unknown key comes first. Each missing key is reported against the [wifi] header's line,
    // 14, because it has no line of its own.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "p.toml:16: unknown key colour in [wifi]",
                        "p.toml:14: [wifi] device_name: missing",
                        "p.toml:14: [wifi] network: missing",
                        "p.toml:14: [wifi] ip: missing",
                        "p.toml:14: [wifi] mask: missing",
                        "p.toml:14: [wifi] gateway: missing",
                    }));
    // What they name has no value; the password left out is no mistake.
    EXPECT_EQ(profile.unusable, (std::set<pages::SettingId>{pages::SettingId::DeviceName, pages::SettingId::NetName,
                                                            pages::SettingId::IPAddr, pages::SettingId::Mask,
                                                            pages::SettingId::Gateway}));
}

TEST(Profile, WrittenProfileReadsBackAsTheSameFields)
{
    // The input covers escaped quotes and backslashes, Cyrillic, an address with leading zeros,
    // quoted numbers and exponents, a negative number and a full calibration section.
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
    // True writes the password. The two-line comment must not stop the written text from parsing
    // again.
    const std::string written = limer::cli::WriteProfile(original, true, "comment\nsecond line");
    const auto again = ParseProfile(written, "out.toml");
    // Sections are compared rather than text, since the written spelling may differ from the input
    // while the values stay the same.
    EXPECT_EQ(again.sections, original.sections) << written;

    // Without the password, everything else is kept and the key is absent.
    const std::string withoutPassword = limer::cli::WriteProfile(original, false, "");
    // Leaving the password out must drop only that key. The network check shows the rest of [wifi]
    // is still written.
    EXPECT_EQ(withoutPassword.find("secret"), std::string::npos) << withoutPassword;
    EXPECT_NE(withoutPassword.find("network = \"сеть\""), std::string::npos) << withoutPassword;
}

}  // namespace
