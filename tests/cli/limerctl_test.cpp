// The built limerctl end to end with simulated instruments: exit statuses,
// profiles that send nothing, the station with a failing instrument in the
// middle, and the password kept out of every output unless asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#endif

#include "limerctl_fixture.h"

namespace {

using namespace limerctl_test;

#if defined(_WIN32)
// Copies the process user's SID out of the token's TOKEN_USER block into a vector the caller owns,
// so it can still be compared after the token handle is closed. An empty vector means the token
// could not be opened or queried; OwnerOnly then reports the one entry as not the user's.
std::vector<unsigned char> CurrentUserSid()
{
    HANDLE token = nullptr;
    // The 256 bytes must hold the whole TOKEN_USER block together with the SID it points into. If
    // they are too few, GetTokenInformation fails and an empty vector comes back rather than part
    // of a SID.
    std::vector<unsigned char> user(256);
    DWORD size = 0;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    const bool ok = ::GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size);
    ::CloseHandle(token);
    if (!ok)
        return {};
    // The Sid pointer leads into this same buffer, so its bytes are copied out, as many as
    // GetLengthSid reports, before the buffer goes away.
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + ::GetLengthSid(sid));
}

// Owner-only on Windows: a protected access list (nothing inherited) whose
// one entry allows the current user everything.
::testing::AssertionResult OwnerOnly(const fs::path& p)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    // GetNamedSecurityInfoW allocates sd and points dacl inside it. Both are used until the one
    // LocalFree at the end, so dacl must not be read after that.
    if (::GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                &sd)
        != ERROR_SUCCESS)
        return ::testing::AssertionFailure() << "no security information for " << p;
    // SE_DACL_PROTECTED in these control flags tells whether the list keeps out entries inherited
    // from the folder.
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(sd, &control, &revision);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    std::vector<unsigned char> user = CurrentUserSid();
    void* ace = nullptr;
    // The checks run in order and only the first that fails is reported: no list at all, an
    // unprotected list, a count other than one, then an entry that does not allow or names another
    // SID. For example, a list holding the user and Everyone fails at the count with "2 entries".
    if (!dacl)
        result = ::testing::AssertionFailure() << "no access list: everyone may open " << p;
    else if (!(control & SE_DACL_PROTECTED))
        result = ::testing::AssertionFailure() << "the access list inherits entries";
    else if (dacl->AceCount != 1 || !::GetAce(dacl, 0, &ace))
        result = ::testing::AssertionFailure() << dacl->AceCount << " entries in the access list";
    else if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE || user.empty()
             || !::EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, user.data()))
        result = ::testing::AssertionFailure() << "the one entry is not the current user's";
    ::LocalFree(sd);
    // The result is kept in a variable rather than returned from each branch, so the descriptor is
    // freed on every path past the first.
    return result;
}

// Wine 8 keeps no access list on a file: it reports one made from the Unix
// mode, whatever was set. The lists are checked where Windows keeps them.
bool AccessListsKept() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr; }

// Everyone may read and write: rights the profile with a password must lose.
void Widen(const fs::path& p)
{
    // The SDDL text makes a protected list (P) whose one entry allows full access (FA) to Everyone
    // (WD), the opposite of what OwnerOnly accepts.
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &sd, nullptr));
    // GetSecurityDescriptorDacl points dacl into sd, so the list is applied to the file before sd
    // is freed.
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
    // SetNamedSecurityInfoW takes a modifiable name, so a copy of the path is passed instead of a
    // const one.
    std::wstring name = p.wstring();
    EXPECT_EQ(::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    ::LocalFree(sd);
    // Confirming the widening took hold means that a later OwnerOnly success shows limerctl
    // narrowed the file, not that it was narrow already.
    if (AccessListsKept()) {
        EXPECT_FALSE(OwnerOnly(p));
    }
}
#else
// Unix permission bits are always stored, so every owner-only check runs here.
bool AccessListsKept() { return true; }

::testing::AssertionResult OwnerOnly(const fs::path& p)
{
    // Masking with all drops set-uid, set-gid and sticky, so only 0600 passes. Widen's 0744 fails
    // and is printed in octal.
    const fs::perms mode = fs::status(p).permissions() & fs::perms::all;
    if (mode == (fs::perms::owner_read | fs::perms::owner_write))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << p << " has mode " << std::oct << static_cast<unsigned>(mode);
}

void Widen(const fs::path& p)
{
    // This gives owner all, group read and others read (0744): execute and two read bits more than
    // OwnerOnly allows.
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}
#endif

// Each case runs the binary once and checks its status and a fragment of its output. In these
// cases 0 is success, 1 comes with an instrument's error, 2 with a usage or profile mistake, and 3
// with an instrument absent or not opened.
TEST_F(Limerctl, ExitStatuses)
{
    const std::string good = goodProfile();
    // changed.toml differs from the good profile only in t_min. nowifi.toml is the good profile
    // unchanged, so its case fails only because of the instrument given with serial 17000001.
    write("changed.toml", Replace(good, "t_min = -30", "t_min = -20.5"));
    write("nowifi.toml", good);
    struct Case {
        const char* args;
        int status;
        const char* says;  // in stdout or stderr
    };
    // An empty fragment is found in any output, so those cases check only the status.
    const Case cases[] = {
        {"list --simulate", 0, "sim:0  0483:9912  18000001  24"},
        {"list --simulate=18000001:no-access", 3, "нет доступа к устройству"},
        {"read --simulate=18000001:no-access", 3,
         "Прибор ЛИМЕР подключен, но открыть его не удалось: нет доступа к устройству"},
        {"read --simulate=18000001,18000002", 2, "выберите один ключом --serial или --path"},
        {"read --simulate=18000001,18000002 --serial 18000002", 0, "[logger]"},
        {"read --simulate=18000001,18000002 --path sim:1", 0, "[logger]"},
        {"read --simulate=18000001 --serial 99", 3, "No instrument with serial 99; present: 18000001 (sim:0)"},
        {"read --simulate=18000001:unplug-after=3", 1, "ОШИБКА! Нет связи с прибором"},
        {"apply changed.toml --simulate", 0, "Запись настроек для регистратора данных успешно выполнена"},
        {"apply changed.toml --simulate=18000001:ignore-writes", 1, "ОШИБКА! Прибор не принял записанные значения"},
        {"apply nowifi.toml --simulate=17000001", 1, "ОШИБКА! У прибора ЛИМЕР 23-й серии нет Wi-Fi"},
        {"apply missing.toml --simulate", 2, "missing.toml: cannot be read"},
        {"erase --simulate", 2, "--yes"},
        {"erase --yes --simulate", 0, "Отчистка всей памяти регистратора данных успешно выполнена"},
        {"initialise --simulate", 2, "--yes"},
        {"initialise --yes --simulate", 0, "Инициализация прибора успешно выполнена"},
        {"clock --simulate", 0, "с от часов компьютера"},
        {"clock --sync --simulate", 0, "Часы прибора установлены по часам компьютера"},
        {"frobnicate --simulate", 2, ""},
        {"read --simulate=18000001:bogus", 2, "unknown option bogus"},
        {"read logger --count 3 --simulate", 2, ""},
        {"apply changed.toml --record r.csv --simulate", 2, "only with --each"},
        {"--help", 0, "  0  done; for the station"},
        {"apply --help", 0, "--each"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.all();
        // The fragment is searched in both streams together, so the test does not fix which one
        // carries it.
        EXPECT_NE(r.all().find(c.says), std::string::npos) << c.args << "\n" << r.all();
    }
}

// Every case must exit 2, name bad.toml in its message and leave the trace empty, so any one wrong
// value refuses the whole profile before anything reaches the instrument.
TEST_F(Limerctl, BadProfilesSendNoReportAtAll)
{
    const std::string good = goodProfile();
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"unknown key", Replace(good, "[wifi]\n", "[wifi]\nchannel = 6\n"), "unknown key channel in [wifi]"},
        {"no channel",
         Replace(Replace(good, "temperature = true", "temperature = false"), "humidity = true", "humidity = false"),
         "[logger] temperature: Ошибка! необходимо выбрать хотя бы один измеряемый параметр"},
        {"level out of range", Replace(good, "rh_max = 100", "rh_max = 100.1"),
         "[logger] rh_max: ОШИБКА! Максимальный критический уровень для влажности задан неправильно"},
        {"minimum out of range", Replace(good, "t_min = -30", "t_min = 61"),
         "[logger] t_min: ОШИБКА! Минимальный критический уровень для температуры задан неправильно"},
        {"levels crossed", Replace(Replace(good, "t_min = -30", "t_min = 55"), "t_max = 60", "t_max = 50"),
         "[logger] t_min: ОШИБКА! Критические уровни для температуры заданы неправильно"},
        {"not a number", Replace(good, "t_max = 60", "t_max = \"6O\""),
         "[logger] t_max: '6O' is not a valid floating point value"},
        // The logger section is good: the Wi-Fi section's error still stops everything.
        {"bad address", Replace(good, "ip = \"192.168.1.101\"", "ip = \"192.168.1.300\""),
         "[wifi] ip: ОШИБКА! IP адрес задан не корректно!"},
        {"port too big", Replace(good, "port = 8888", "port = 65536"), "[wifi] port: ОШИБКА! Порт задан не корректно!"},
        {"empty network", Replace(good, "network = \"esp\"", "network = \"\""),
         "[wifi] network: ОШИБКА! Название сети не заданно!"},
        {"name too long", Replace(good, "device_name = \"box\"", "device_name = \"" + std::string(33, 'x') + "\""),
         "[wifi] device_name: ОШИБКА! Название устройства задано не корректно!"},
        {"calibration out of range",
         good
             + "\n[calibration]\ntemp_offset = 0\ntemp_slope = 0\ntemp_coeff_a1 = 0\n"
               "temp_coeff_b1 = 0\ntemp_coeff_c1 = 0\ntemp_coeff_alfa1 = 1\nhumi_offset = 0\n"
               "humi_slope = 1\nhumi_coeff_a1 = 0\nhumi_coeff_b1 = 0\nhumi_coeff_c1 = 0\n"
               "humi_coeff_alfa1 = 1\nhumi_coeff_a2 = 0\nhumi_coeff_b2 = 0\n"
               "humi_coeff_c2 = 0\nhumi_coeff_alfa2 = 1\npress_offset = 0\npress_slope = 1\n",
         "[calibration] temp_slope: ОШИБКА ! Усиление для температуры заданно не правильно"},
        {"instrument number not whole", good + "\n[instrument]\nnumber = \"12.5\"\n",
         "[instrument] number: '12.5' is not a valid integer value"},
        {"wrong version", Replace(good, "version = 1", "version = 2"), "version = 1 is missing or another version"},
    };
    for (const Case& c : cases) {
        write("bad.toml", c.text);
        // Removing the trace first means a trace left by an earlier case cannot stand in for this
        // one's.
        fs::remove(path("trace.txt"));
        const Outcome r = run("apply bad.toml --simulate --report-trace trace.txt");
        EXPECT_EQ(r.status, 2) << c.name << "\n" << r.all();
        EXPECT_NE(r.all().find(c.says), std::string::npos) << c.name << "\n" << r.all();
        EXPECT_NE(r.all().find("bad.toml:"), std::string::npos) << c.name << "\n" << r.all();
        EXPECT_EQ(read("trace.txt"), "") << c.name;
    }
}

// Only the middle instrument is given unplug-after, so it fails while the ones before and after it
// are configured. Status 1 follows from that one failure.
TEST_F(Limerctl, StationGoesOnPastAFailedInstrumentAndRecordsEach)
{
    goodProfile();
    const Outcome r =
        run("apply good.toml --each --record record.csv "
            "--simulate=18000001,18000002:unplug-after=30,18000003");
    EXPECT_EQ(r.status, 1) << r.all();
    const std::string record = read("record.csv");
    std::istringstream lines(record);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // A header plus one row per instrument, in the order they were taken: 1 + 3 = 4 lines.
    ASSERT_EQ(rows.size(), 4u) << record;
    EXPECT_EQ(rows[0], "time,serial,series,path,result,seconds,message");
    // Rows follow the header's columns. The time and seconds change from run to run, so only
    // serial, series, path and result are matched, with their commas.
    EXPECT_NE(rows[1].find(",18000001,24,sim:0,done,"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("Запись настроек для Wi-Fi успешно выполнена"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find(",18000002,24,sim:1,failed,"), std::string::npos) << rows[2];
    EXPECT_NE(rows[2].find("ОШИБКА! Нет связи с прибором"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find(",18000003,24,sim:2,done,"), std::string::npos) << rows[3];
    EXPECT_NE(r.out.find("18000002  серия 24  failed"), std::string::npos) << r.out;
    EXPECT_EQ(Count(r.out, "  done  "), 2u) << r.out;

    // A second station run appends without a second header; --count stops it.
    const Outcome again = run("apply good.toml --each --record record.csv --count 1 --simulate=18000004,18000005");
    EXPECT_EQ(again.status, 0) << again.all();
    EXPECT_EQ(Count(read("record.csv"), "time,serial"), 1u);
    // Counting newlines rather than lines requires every row to end in one: header + 3 + 1 = 5.
    EXPECT_EQ(Count(read("record.csv"), "\n"), 5u);
    EXPECT_EQ(again.out.find("18000005"), std::string::npos) << again.out;
}

// The profile read with --calibration from a simulated instrument carries that instrument's own
// calibration. The station refuses it with status 2, and the empty trace shows nothing was sent.
TEST_F(Limerctl, StationRefusesWhatBelongsToOneInstrument)
{
    ASSERT_EQ(run("read --simulate --with-password --calibration -o own.toml").status, 0);
    const Outcome r = run("apply own.toml --each --simulate --report-trace trace.txt");
    EXPECT_EQ(r.status, 2) << r.all();
    EXPECT_NE(r.all().find("[calibration] belongs to one instrument"), std::string::npos) << r.all();
    EXPECT_EQ(read("trace.txt"), "");
}

TEST_F(Limerctl, PasswordOnlyWhereAskedForAndThenOwnerOnly)
{
    // The simulated instrument's password, and one a profile brings.
    const std::string stored = "dvr59031642";
    // The given password differs from the stored one, so its absence below shows that the password
    // a profile brings is masked too, not only the instrument's.
    const std::string given = "Zq7-secret";

    const Outcome plain = run("read --simulate --report-trace trace.txt --json");
    ASSERT_EQ(plain.status, 0) << plain.all();
    const Outcome plainToFile = run("read --simulate -o plain.toml");
    ASSERT_EQ(plainToFile.status, 0);
    for (const std::string& text : {plain.all(), read("trace.txt"), read("plain.toml")})
        EXPECT_EQ(text.find(stored), std::string::npos) << text;
    // Password bytes are masked in the trace, not dropped, so the masked form must appear.
    EXPECT_NE(read("trace.txt").find("** ** ** **"), std::string::npos);

    const Outcome asked = run("read --simulate --with-password -o secret.toml --report-trace trace2.txt");
    ASSERT_EQ(asked.status, 0) << asked.all();
    EXPECT_NE(read("secret.toml").find("password = \"" + stored + "\""), std::string::npos);
    // Ownership is checked only where access lists are kept; the password's presence in the file
    // is checked everywhere.
    if (AccessListsKept()) {
        EXPECT_TRUE(OwnerOnly(path("secret.toml")));
    }
    EXPECT_EQ(asked.all().find(stored), std::string::npos);
    EXPECT_EQ(read("trace2.txt").find(stored), std::string::npos);

    // An existing file with wider rights is narrowed too.
    write("wide.toml", "");
    // The file already exists with wider rights, so this checks that writing a password narrows an
    // existing file, not only one it creates.
    Widen(path("wide.toml"));
    ASSERT_EQ(run("read --simulate --with-password -o wide.toml").status, 0);
    if (AccessListsKept()) {
        EXPECT_TRUE(OwnerOnly(path("wide.toml")));
    }
    EXPECT_NE(read("wide.toml").find("password = \"" + stored + "\""), std::string::npos);

    // Applying a password: not in the output, the trace (not even as hex) or the record.
    write("give.toml", Replace(read("secret.toml"), stored, given));
    const Outcome apply = run("apply give.toml --simulate --report-trace trace3.txt");
    EXPECT_EQ(apply.status, 0) << apply.all();
    const Outcome station = run("apply give.toml --each --record record.csv --json --simulate=18000001,18000002");
    EXPECT_EQ(station.status, 0) << station.all();
    // The trace shows bytes as spaced two-digit hex, so the password's opening bytes are searched
    // in that form as well.
    const std::string hexStart = "5a 71 37 2d";  // "Zq7-"
    // The single apply, the station with --json, the trace and the record are all searched, since
    // each is a separate path a value could leak through.
    for (const std::string& text : {apply.all(), station.all(), read("trace3.txt"), read("record.csv")}) {
        EXPECT_EQ(text.find(given), std::string::npos) << text;
        EXPECT_EQ(text.find(hexStart), std::string::npos) << text;
    }
    EXPECT_NE(read("trace3.txt").find("** ** ** **"), std::string::npos);
}

// Names are UTF-8 on the command line; on Windows they reach the files
// through the wide command line, not the narrow code page.
TEST_F(Limerctl, CyrillicFileNames)
{
    const Outcome r = run("read --simulate --with-password -o профиль.toml");
    ASSERT_EQ(r.status, 0) << r.all();
    const fs::path profile = dir_ / fs::path(u8"профиль.toml");
    ASSERT_TRUE(fs::exists(profile));
    EXPECT_NE(ReadFile(profile).find("[logger]"), std::string::npos);

    // Cyrillic names are used for both the profile read and the record created, so names are
    // handled on input and on output.
    const Outcome station = run("apply профиль.toml --each --record записи.csv --simulate=18000001");
    EXPECT_EQ(station.status, 0) << station.all();
    const std::string record = ReadFile(dir_ / fs::path(u8"записи.csv"));
    EXPECT_NE(record.find(",18000001,24,sim:0,done,"), std::string::npos) << record;
    // Line ends are LF on every system.
    EXPECT_EQ(record.find('\r'), std::string::npos);
}

TEST_F(Limerctl, JsonOutputsParseAndCarryTheResult)
{
    // An instrument that cannot be opened is still listed, with its error, and list still exits 0.
    const Outcome list = run("list --json --simulate=18000001,17000002:no-access");
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("\"serial\": \"17000002\""), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\"error\": \"нет доступа к устройству\""), std::string::npos) << list.out;

    const Outcome clock = run("clock --sync --json --simulate");
    EXPECT_EQ(clock.status, 0) << clock.all();
    // Set to the computer's a moment ago: within a second or two of it.
    const auto at = clock.out.find("\"offset_seconds\": ");
    ASSERT_NE(at, std::string::npos) << clock.out;
    // Adding 18 skips `"offset_seconds": ` (quote, 14 letters, quote, colon, space) and lands on
    // the first digit or sign of the number.
    const long offset = std::strtol(clock.out.c_str() + at + 18, nullptr, 10);
    // Two seconds allow for the time between setting the clock and reading the offset back.
    EXPECT_LE(std::labs(offset), 2) << clock.out;

    const Outcome profile = run("read --json --simulate");
    EXPECT_NE(profile.out.find("\"t_max\": 60"), std::string::npos) << profile.out;
    EXPECT_NE(profile.out.find("\"status\": 0"), std::string::npos) << profile.out;
}

}  // namespace
