/*
 * Tests the Wi-Fi page: the address-text helpers that check, normalise and lay out dotted
 * addresses; filling the page with defaults; saving, which checks the fields and refuses before
 * anything is sent, packs texts into four-byte parameters, reads every value back and only then
 * applies the network; and reading all, which rereads implausible values and logs one line when
 * they stay wrong. WiFiPage attaches one simulated instrument in SetUp; tests that must lose the
 * instrument midway build their own transport, instrument and link for each case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "device/link.h"
#include "device/packed_text.h"
#include "device/params.h"
#include "device/sim_instrument.h"
#include "page_values.h"
#include "pages/address.h"
#include "pages/logger.h"
#include "pages/wifi.h"
#include "sent_reports.h"

namespace limer::pages {

namespace {

using S = SettingId;

// These helpers build expected values in the form ValueOf returns, so a missing field compares
// unequal to any of them.
std::optional<SettingValue> Field(const OpResult& r, SettingId setting) { return ValueOf(r, setting); }
std::optional<SettingValue> Text(const char* s) { return SettingValue{std::string(s)}; }
std::optional<SettingValue> Text(const std::string& s) { return SettingValue{s}; }
std::optional<SettingValue> Index(int i) { return SettingValue{Choice{i}}; }
// A number handed back is a raw value within range, for instance the port as 8888.
std::optional<SettingValue> Number(std::int32_t n) { return SettingValue{RawValue{true, n}}; }

// The page as the operator left it. Address texts are the fields' texts as
// shown, dots and blanks included.
struct WiFiPageInput {
    // The list entry, not the code the instrument holds: entry 11 is stored as code 12, as the
    // save test checks.
    int intervalIndex = 0;
    std::string deviceName, netName, password;
    std::string ipAddr, mask, gateway;
    // Kept as typed text so that empty, blank, signed and oversized ports reach the port's check.
    std::string port;
};

// Names and addresses go to the page as plain strings; only the port is a typed number, with '.'
// as separator.
SettingValues Values(const WiFiPageInput& in)
{
    return {
        {S::WiFiInterval, Choice{in.intervalIndex}},
        {S::DeviceName, in.deviceName},
        {S::NetName, in.netName},
        {S::Password, in.password},
        {S::IPAddr, in.ipAddr},
        {S::Mask, in.mask},
        {S::Gateway, in.gateway},
        {S::Port, Typed(in.port)},
    };
}

// The one stamped line a read-all logs when some value is still unacceptable after its rereads.
const std::string kReadBad = "ОШИБКА! Настройки Wi-Fi прочитаны неправильно";

// The read-all's log: one line when something stayed unacceptable, else none.
std::vector<LogLine> ReadLog(bool bad) { return bad ? std::vector<LogLine>{{kReadBad, true}} : std::vector<LogLine>{}; }

class WiFiPage : public ::testing::Test {
protected:
    // The fixture's instrument is the link's only one, so inst->received() records everything the
    // test's operations send.
    void SetUp() override { link.setHandle(transport.open(transport.add(inst), nullptr)); }

    // What the defaults put on the page, as the fields hold it.
    static WiFiPageInput Defaults()
    {
        WiFiPageInput in;
        in.intervalIndex = 0;
        in.deviceName = "box";
        in.netName = "esp";
        in.password = kDefaultNetPassword;
        // Each group right-aligned in three positions, the layout LayAddressText produces.
        in.ipAddr = "192.168.  1.101";
        in.mask = "255.255.255.  0";
        in.gateway = "192.168.  1.  1";
        in.port = "8888";
        return in;
    }

    SimTransport transport;
    std::shared_ptr<SimInstrument> inst = std::make_shared<SimInstrument>();
    DeviceLink link;
};

// Validity needs four groups of one to three digits, each at most 255; leading zeros are allowed.
TEST(AddressText, CheckAndNormalise)
{
    struct Case {
        const char* text;
        bool valid;
        const char* normalised;
        // clang-format off
    } cases[] = {
        {"   .   .   .   ", false, "..."},
        {"192.168.   .101", false, "192.168..101"},
        {"256.  1.  1.  1", false, "256.1.1.1"},
        {"1 2.  1.  1.  1", false, "1 2.1.1.1"},
        {"1.2.3.4.5", false, "1.2.3.4.5"},
        {"1.2.3", false, "1.2..3"},  // a missing dot leaves its part empty
        {"a.1.1.1", false, "a.1.1.1"},
        {"-1.1.1.1", false, "-1.1.1.1"},
        {"255.255.255.255", true, "255.255.255.255"},
        {"  0.  0.  0.  0", true, "0.0.0.0"},
        {"010.  0.  0.  0", true, "010.0.0.0"},
        {"192.168.  1.101", true, "192.168.1.101"},
        {"\t1 .2\n. 3.4 ", true, "1.2.3.4"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Normalising is applied whether or not the text is valid: it trims white space around
        // each group but keeps blanks inside one, letters, signs and leading zeros.
        EXPECT_EQ(CheckAddressText(c.text), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(NormalizeAddressText(c.text), c.normalised) << '"' << c.text << '"';
    }
}

// Each group is right-aligned in three positions; a group that cannot stand there is left blank,
// as is any group the text lacks.
TEST(AddressText, LayoutInTheField)
{
    struct Case {
        const char* text;
        const char* field;
        // clang-format off
    } cases[] = {
        {"", "   .   .   .   "},
        {"192.168.1.101", "192.168.  1.101"},
        {"255.255.255.0", "255.255.255.  0"},
        {"192.168.  1.  1", "192.168.  1.  1"},  // already laid out: unchanged
        {" 10. 0 .0.1", " 10.  0.  0.  1"},
        {"1.2", "  1.  2.   .   "},
        {"1234.5.6.7", "   .  5.  6.  7"},     // four digits cannot stand in three positions
        {"1a.5.6.7", "   .  5.  6.  7"},       // nor a letter in a digit position
        {"1 2.5.6.7", "1 2.  5.  6.  7"},
        {"1.2.3.4.5", "  1.  2.  3.   "},      // a fourth dot spoils the last group
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string field = LayAddressText(c.text);
        EXPECT_EQ(field, c.field) << '"' << c.text << '"';
        // For each case here, empty text included, the field comes out at its full fixed length.
        EXPECT_EQ(field.size(), kAddressFieldLength);
    }
}

TEST(WiFiDefaults, FillThePage)
{
    // The password is the caller's; every other value is fixed, and filling logs nothing.
    const OpResult r = FillWiFiDefaults("secret");
    EXPECT_EQ(Field(r, S::DeviceName), Text("box"));
    EXPECT_EQ(Field(r, S::Port), Number(8888));
    EXPECT_EQ(Field(r, S::WiFiInterval), Index(0));
    EXPECT_EQ(Field(r, S::NetName), Text("esp"));
    EXPECT_EQ(Field(r, S::Password), Text("secret"));
    EXPECT_EQ(Field(r, S::IPAddr), Text("192.168.  1.101"));
    EXPECT_EQ(Field(r, S::Mask), Text("255.255.255.  0"));
    EXPECT_EQ(Field(r, S::Gateway), Text("192.168.  1.  1"));
    EXPECT_TRUE(r.log.empty());
}

// Saving the defaults sends, in order: the opening report, the interval at parameter 45 (entry 0
// goes as code 1), the text blocks at 46 to 81, the port at 82, the closing report, a read of
// every parameter 45 to 82, and the final report.
TEST_F(WiFiPage, SavingTheDefaultsSendsThePackedBlocks)
{
    const OpResult r = SaveWiFiSettings(link, Values(Defaults()));

    // Each text parameter travels least significant byte first, so the four
    // characters of a group appear reversed in report bytes 4..7.
    auto text = [](int param, const char(&bytes)[5]) {
        return Bytes{6,
                     param,
                     0,
                     static_cast<unsigned char>(bytes[0]),
                     static_cast<unsigned char>(bytes[1]),
                     static_cast<unsigned char>(bytes[2]),
                     static_cast<unsigned char>(bytes[3])};
    };
    const char zero[5] = {0, 0, 0, 0, 0};
    std::vector<Bytes> expected = {{3, 0x01, 0x52, 0x4D, 0x4C}, {6, 45, 0, 1, 0, 0, 0}};
    // The device name "box" fills three bytes of the block's first parameter and a zero the
    // fourth; the block's other seven parameters are zero.
    expected.push_back(text(46, {0, 'x', 'o', 'b', 0}));
    for (int p = 47; p <= 53; ++p)
        expected.push_back(text(p, zero));
    expected.push_back(text(54, {0, 'p', 's', 'e', 0}));
    for (int p = 55; p <= 61; ++p)
        expected.push_back(text(p, zero));
    expected.push_back(text(62, "5rvd"));
    expected.push_back(text(63, "1309"));
    expected.push_back(text(64, {0, '2', '4', '6', 0}));
    for (int p = 65; p <= 69; ++p)
        expected.push_back(text(p, zero));
    expected.push_back(text(70, ".291"));
    expected.push_back(text(71, ".861"));
    expected.push_back(text(72, "01.1"));
    expected.push_back(text(73, {0, 0, 0, '1', 0}));
    expected.push_back(text(74, ".552"));
    expected.push_back(text(75, ".552"));
    expected.push_back(text(76, ".552"));
    expected.push_back(text(77, {0, 0, 0, '0', 0}));
    expected.push_back(text(78, ".291"));
    expected.push_back(text(79, ".861"));
    expected.push_back(text(80, {0, '1', '.', '1', 0}));
    expected.push_back(text(81, zero));
    // 8888 is 0x22B8, so 0xB8 travels first.
    expected.push_back({6, 82, 0, 0xB8, 0x22, 0, 0});  // 8888
    expected.push_back({4, 0xFE, 0x52, 0x4D, 0x4C});
    for (int p = 45; p <= 82; ++p)  // each value read back before the network is applied
        expected.push_back({5, p, 0});
    expected.push_back({10});

    // Meaningful drops the bytes a request does not own, which hold whatever the previous reply
    // left.
    std::vector<Bytes> sent;
    for (const Report& rep : inst->received())
        sent.push_back(Meaningful(rep));
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(inst->networkApplyCount(), 1);
    EXPECT_EQ(inst->text(paramNetName, kNameBlockBytes), "esp");
    // Each address is echoed unstamped in its normalised form, in the order IP, mask, gateway,
    // before the stamped success line.
    const std::vector<LogLine> log = {{"192.168.1.101", false},
                                      {"255.255.255.0", false},
                                      {"192.168.1.1", false},
                                      {"Запись настроек для Wi-Fi успешно выполнена", true}};
    EXPECT_EQ(r.log, log);
}

// Each case alters the defaults so one check fails; with every field wrong, the network name's
// message comes first. A refusal logs only its stamped message and sends nothing.
TEST_F(WiFiPage, SaveRefusesAtTheFirstFailingCheckAndSendsNothing)
{
    struct Case {
        const char* what;
        void (*change)(WiFiPageInput&);
        const char* message;
        // clang-format off
    } cases[] = {
        {"everything wrong", [](WiFiPageInput& in) {
             in = WiFiPageInput{};
             in.ipAddr = in.mask = in.gateway = "   .   .   .   ";
         }, "ОШИБКА! Название сети не заданно!"},
        {"net name 33 bytes", [](WiFiPageInput& in) { in.netName = std::string(33, 'n'); },
         "ОШИБКА! Название сети задано не корректно!"},
        {"net name 17 Cyrillic letters in 34 UTF-8 bytes fits", [](WiFiPageInput& in) {
             // The Cyrillic name passes its check, so the refusal comes from the emptied password.
             in.netName = "сетьсетьсетьсеть";
             in.password = "";
         }, "ОШИБКА! Пароль сети не задан!"},
        {"net name outside the code page", [](WiFiPageInput& in) { in.netName = "网络"; },
         "ОШИБКА! Название сети задано не корректно!"},
        {"password empty, blanks in the name", [](WiFiPageInput& in) {
             // A name made only of a blank is not empty, so the check moves on to the password.
             in.netName = " ";
             in.password = "";
         }, "ОШИБКА! Пароль сети не задан!"},
        {"password 33 bytes", [](WiFiPageInput& in) { in.password = std::string(33, 'p'); },
         "ОШИБКА! Пароль сети задан не корректно!"},
        {"ip empty", [](WiFiPageInput& in) { in.ipAddr = "   .   .   .   "; },
         "ОШИБКА! IP адрес задан не корректно!"},
        {"ip 256", [](WiFiPageInput& in) { in.ipAddr = "256.  1.  1.  1"; },
         "ОШИБКА! IP адрес задан не корректно!"},
        {"mask blank inside", [](WiFiPageInput& in) { in.mask = "2 5.255.255.  0"; },
         "ОШИБКА! Маска задана не корректно!"},
        {"gateway group blank", [](WiFiPageInput& in) { in.gateway = "192.168.   .  1"; },
         "ОШИБКА! Шлюз задан не корректно!"},
        {"port empty", [](WiFiPageInput& in) { in.port = ""; }, "ОШИБКА! Порт задан не корректно!"},
        {"port letter", [](WiFiPageInput& in) { in.port = "88a8"; }, "ОШИБКА! Порт задан не корректно!"},
        {"port blanks", [](WiFiPageInput& in) { in.port = "    "; }, "ОШИБКА! Порт задан не корректно!"},
        {"port sign", [](WiFiPageInput& in) { in.port = "-1"; }, "ОШИБКА! Порт задан не корректно!"},
        {"port 65536", [](WiFiPageInput& in) { in.port = "65536"; }, "ОШИБКА! Порт задан не корректно!"},
        {"device name empty", [](WiFiPageInput& in) { in.deviceName = ""; },
         "ОШИБКА! Название устройства не заданно!"},
        {"device name 33 bytes", [](WiFiPageInput& in) { in.deviceName = std::string(33, 'd'); },
         "ОШИБКА! Название устройства задано не корректно!"},
        // A NUL would end the name early; no control character is a name's.
        {"net name with a NUL", [](WiFiPageInput& in) { in.netName = std::string("\0lab", 4); },
         "ОШИБКА! Название сети задано не корректно!"},
        {"password with a tab", [](WiFiPageInput& in) { in.password = "pass\tword"; },
         "ОШИБКА! Пароль сети задан не корректно!"},
        {"device name with DEL", [](WiFiPageInput& in) { in.deviceName = "box\x7f"; },
         "ОШИБКА! Название устройства задано не корректно!"},
        {"device name with a newline", [](WiFiPageInput& in) { in.deviceName = "\nbox"; },
         "ОШИБКА! Название устройства задано не корректно!"},
    };
    // clang-format on
    for (const Case& c : cases) {
        WiFiPageInput in = Defaults();
        c.change(in);
        const OpResult r = SaveWiFiSettings(link, Values(in));
        EXPECT_EQ(r.log, (std::vector<LogLine>{{c.message, true}})) << c.what;
        EXPECT_TRUE(inst->received().empty()) << c.what;
    }
}

TEST_F(WiFiPage, SaveSendsFieldsAsTheyAre)
{
    WiFiPageInput in = Defaults();
    // Entry 11 must arrive as code 12.
    in.intervalIndex = 11;
    in.netName = std::string(32, 'n');
    in.deviceName = " сеть ";
    in.ipAddr = "010.  0.  0.  0";
    in.port = "65535";
    const OpResult r = SaveWiFiSettings(link, Values(in));
    // Three address echoes and the success line.
    ASSERT_EQ(r.log.size(), 4u);
    EXPECT_EQ(r.log[0], (LogLine{"010.0.0.0", false}));
    EXPECT_EQ(inst->param(paramWiFiInterval), 12);
    EXPECT_EQ(inst->param(paramPort), 65535);
    EXPECT_EQ(inst->text(paramIPAddr, kAddressBlockBytes), "010.0.0.0");
    EXPECT_EQ(inst->text(paramDeviceName, kNameBlockBytes), " сеть ");
    // Parameter 61 is the last of the network-name block: 32 characters leave no zero byte in it,
    // while 31 leave one.
    EXPECT_EQ(inst->param(61), 0x6E6E6E6E);  // 32 characters: no zero byte

    in.netName = std::string(31, 'n');
    SaveWiFiSettings(link, Values(in));
    EXPECT_EQ(inst->param(61), 0x6E6E6E00);

    // The password never appears in the log.
    for (const LogLine& line : r.log)
        EXPECT_EQ(line.text.find(kDefaultNetPassword), std::string::npos);
}

// answered is the number of reports the instrument answers before it is unplugged; the address
// echoes logged are those whose block went through before the loss.
TEST_F(WiFiPage, SaveThatLosesTheInstrumentMidwayLogsOnlyTheError)
{
    struct Case {
        int answered;
        std::vector<LogLine> log;
        // clang-format off
    } cases[] = {
        {20, {{kNoLinkMessage, true}}},                                   // in the password block
        {32, {{"192.168.1.101", false}, {kNoLinkMessage, true}}},         // in the mask block
        {39, {{"192.168.1.101", false}, {"255.255.255.0", false}, {"192.168.1.1", false},
              {kNoLinkMessage, true}}},                                   // cmdWriteClose fails
        {40, {{"192.168.1.101", false}, {"255.255.255.0", false}, {"192.168.1.1", false},
              {kNoLinkMessage, true}}},                                   // cmdApplyNetwork fails
    };
    // clang-format on
    for (const Case& c : cases) {
        SimTransport t;
        auto sim = std::make_shared<SimInstrument>();
        DeviceLink l;
        l.setHandle(t.open(t.add(sim), nullptr));
        // A port different from the default shows whether the written values took hold: with 39
        // answered the port write itself was answered, yet 1234 remains, and only with 40 answered
        // does the instrument hold 8888.
        sim->setParam(paramPort, 1234);
        sim->unplugAfter(c.answered);
        const OpResult r = SaveWiFiSettings(l, Values(Defaults()));
        EXPECT_EQ(r.log, c.log) << c.answered;
        EXPECT_EQ(sim->networkApplyCount(), 0) << c.answered;
        // In every case the network is never applied.
        EXPECT_EQ(sim->param(paramPort), c.answered == 40 ? 8888 : 1234) << c.answered;
    }
}

TEST_F(WiFiPage, ReadAllOfTheInstrumentDefaults)
{
    // Defaults need no reread: one read for each of parameters 45 to 82, 38 in all, and no log
    // line.
    const OpResult r = ReadWiFiSettings(link);
    EXPECT_EQ(Field(r, S::WiFiInterval), Index(0));
    EXPECT_EQ(Field(r, S::DeviceName), Text("box"));
    EXPECT_EQ(Field(r, S::NetName), Text("esp"));
    EXPECT_EQ(Field(r, S::Password), Text("dvr59031642"));
    EXPECT_EQ(Field(r, S::IPAddr), Text("192.168.  1.101"));
    EXPECT_EQ(Field(r, S::Mask), Text("255.255.255.  0"));
    EXPECT_EQ(Field(r, S::Gateway), Text("192.168.  1.  1"));
    EXPECT_EQ(Field(r, S::Port), Number(8888));
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(inst->received().size(), 38u);
}

TEST_F(WiFiPage, ReadBackOfIntervalAndPort)
{
    struct Case {
        // Interval codes outside the list (0 and 13 here) and ports outside 0 to 65535 are read
        // three more times; a bad interval is shown as entry 0 and the port as last read, with the
        // single kReadBad line.
        std::int32_t interval, port;  // the port is shown as it was read, also when it is wrong
        int item;
        int intervalReads, portReads;
        bool bad;
        // clang-format off
    } cases[] = {
        {12, 8888, 11, 1, 1, false},  // "24 часа"
        {1, 0, 0, 1, 1, false},
        {0, 65535, 0, 4, 1, true},   // out of range: read again three times
        {13, 80, 0, 4, 1, true},
        {5, -1, 4, 1, 4, true},
        {5, 65536, 4, 1, 4, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        inst->clearJournal();
        inst->setParam(paramWiFiInterval, c.interval);
        inst->setParam(paramPort, c.port);
        const OpResult r = ReadWiFiSettings(link);
        EXPECT_EQ(Field(r, S::WiFiInterval), Index(c.item)) << c.interval;
        EXPECT_EQ(Field(r, S::Port), Number(c.port)) << c.port;
        EXPECT_EQ(ReadsOf(*inst, paramWiFiInterval), c.intervalReads) << c.interval;
        EXPECT_EQ(ReadsOf(*inst, paramPort), c.portReads) << c.port;
        EXPECT_EQ(r.log, ReadLog(c.bad)) << c.interval;
    }
}

// A text block judged implausible is read whole four times, its first and last parameters alike;
// in these cases a name holding upper-case SBS is reread while the same letters in lower case are
// not, and an address that is incomplete or holds a letter is shown laid out with blank groups.
TEST_F(WiFiPage, ReadAllRereadsBlocksThatCannotBeRight)
{
    struct Case {
        std::uint16_t first;
        std::size_t bytes;
        SettingId field;
        std::string stored;
        std::string shown;
        int reads;  // of the block's first parameter
        // clang-format off
    } cases[] = {
        {paramDeviceName, kNameBlockBytes, S::DeviceName, "mySBSbox", "mySBSbox", 4},
        {paramDeviceName, kNameBlockBytes, S::DeviceName, "mysbsbox", "mysbsbox", 1},
        {paramNetName, kNameBlockBytes, S::NetName, "SBS", "SBS", 4},
        {paramPassw, kNameBlockBytes, S::Password, "xSBS", "xSBS", 4},
        {paramNetName, kNameBlockBytes, S::NetName, std::string(32, 'n'), std::string(32, 'n'), 1},
        {paramIPAddr, kAddressBlockBytes, S::IPAddr, "192.168.1", "192.168.  1.   ", 4},
        {paramMask, kAddressBlockBytes, S::Mask, "255.255.x.0", "255.255.   .  0", 4},
        {paramGateway, kAddressBlockBytes, S::Gateway, "10.0.0.1", " 10.  0.  0.  1", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SimTransport t;
        auto sim = std::make_shared<SimInstrument>();
        DeviceLink l;
        l.setHandle(t.open(t.add(sim), nullptr));
        sim->setText(c.first, c.bytes, c.stored);
        const OpResult r = ReadWiFiSettings(l);
        EXPECT_EQ(Field(r, c.field), Text(c.shown)) << c.stored;
        EXPECT_EQ(ReadsOf(*sim, c.first), c.reads) << c.stored;
        // The block's last parameter: first + bytes / 4 - 1.
        EXPECT_EQ(ReadsOf(*sim, static_cast<std::uint16_t>(c.first + c.bytes / 4 - 1)), c.reads) << c.stored;
        EXPECT_EQ(r.log, ReadLog(c.reads > 1)) << c.stored;
    }
}

// The read stops at the first unanswered report: exactly answered reports are sent, no port is
// handed back and the only log line is the lost-link message; with 37 answered, the port's first
// read is the one lost.
TEST_F(WiFiPage, ReadAllThatLosesTheInstrumentCompletesWithTheError)
{
    for (int answered : {0, 1, 20, 37}) {
        SimTransport t;
        auto sim = std::make_shared<SimInstrument>();
        DeviceLink l;
        l.setHandle(t.open(t.add(sim), nullptr));
        sim->setParam(paramPort, 99999);  // would be read again, but the link is gone first
        sim->unplugAfter(answered);
        const OpResult r = ReadWiFiSettings(l);
        EXPECT_EQ(r.log, (std::vector<LogLine>{{kNoLinkMessage, true}})) << answered;
        EXPECT_FALSE(Field(r, S::Port)) << answered;
        EXPECT_EQ(sim->received().size(), static_cast<std::size_t>(answered)) << answered;
    }
}

}  // namespace
}  // namespace limer::pages
