// On Windows limerctl reads the write guards from the registry, where the
// window's QSettings keeps them: as text (decimal or 0x hexadecimal) or as
// a DWORD, and a value it cannot use falls back with the settings' line.
#if defined(_WIN32)
#include <gtest/gtest.h>

#include <windows.h>

#include "cli/link_settings.h"

namespace {

using limer::cli::LinkSettings;
using limer::cli::ReadLinkSettings;

// A key of the test's own, so a real user's settings are never touched.
const std::wstring kKey = L"Software\\LIMER\\limer-config-test-" + std::to_wstring(::GetCurrentProcessId());

struct Value {
    DWORD type;
    std::wstring text;
    DWORD dword;
};

void Set(const wchar_t* name, const Value& v)
{
    if (v.type == REG_SZ)
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey.c_str(), name, REG_SZ, v.text.c_str(),
                                    static_cast<DWORD>((v.text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    else
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey.c_str(), name, v.type, &v.dword, sizeof v.dword),
                  ERROR_SUCCESS);
}

TEST(LinkSettingsWindows, GuardsFromTheRegistry)
{
    struct Case {
        const char* what;
        Value open;
        std::uint32_t guard;  // the open guard used
        const char* problem;  // the one line, or nullptr
    };
    const Case cases[] = {
        {"hexadecimal text", {REG_SZ, L"0x1234abcd", 0}, 0x1234ABCD, nullptr},
        {"decimal text with blanks", {REG_SZ, L" 305419896 ", 0}, 305419896u, nullptr},
        {"a DWORD", {REG_DWORD, L"", 0xCAFE0001}, 0xCAFE0001, nullptr},
        {"the largest", {REG_SZ, L"4294967295", 0}, 0xFFFFFFFF, nullptr},
        {"one past the largest",
         {REG_SZ, L"4294967296", 0},
         limer::kDefaultWriteOpenGuard,
         "ОШИБКА! Неверное значение настройки writeOpenGuard, используется 0x4C4D5201"},
        {"a sign",
         {REG_SZ, L"-1", 0},
         limer::kDefaultWriteOpenGuard,
         "ОШИБКА! Неверное значение настройки writeOpenGuard, используется 0x4C4D5201"},
        {"no digits after 0x",
         {REG_SZ, L"0x", 0},
         limer::kDefaultWriteOpenGuard,
         "ОШИБКА! Неверное значение настройки writeOpenGuard, используется 0x4C4D5201"},
        {"a binary value",
         {REG_BINARY, L"", 7},
         limer::kDefaultWriteOpenGuard,
         "ОШИБКА! Неверное значение настройки writeOpenGuard, используется 0x4C4D5201"},
    };
    for (const Case& c : cases) {
        Set(L"writeOpenGuard", c.open);
        const LinkSettings s = ReadLinkSettings(kKey);
        EXPECT_EQ(s.writeOpenGuard, c.guard) << c.what;
        EXPECT_EQ(s.writeCloseGuard, limer::kDefaultWriteCloseGuard) << c.what;
        if (c.problem) {
            ASSERT_EQ(s.problems.size(), 1u) << c.what;
            EXPECT_EQ(s.problems[0], c.problem) << c.what;
        } else {
            EXPECT_TRUE(s.problems.empty()) << c.what;
        }
    }
    Set(L"writeCloseGuard", {REG_SZ, L"0XFE", 0});
    EXPECT_EQ(ReadLinkSettings(kKey).writeCloseGuard, 0xFEu);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str());

    // No key at all: the defaults, and nothing to say.
    const LinkSettings none = ReadLinkSettings(kKey);
    EXPECT_EQ(none.writeOpenGuard, limer::kDefaultWriteOpenGuard);
    EXPECT_EQ(none.writeCloseGuard, limer::kDefaultWriteCloseGuard);
    EXPECT_TRUE(none.problems.empty());
}

}  // namespace
#endif
