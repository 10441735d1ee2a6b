// Without Qt on Windows, the window's settings are read where QSettings keeps
// them there: values of HKEY_CURRENT_USER\Software\LIMER\limer-config.
#include <windows.h>

#include <charconv>
#include <cstdio>
#include <optional>

#include "cli/link_settings.h"

namespace limer::cli {

namespace {

// Two calls: the first, with no buffer, returns the UTF-8 length, and the second fills a string of
// that size. Empty input returns early.
std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Decimal or 0x-prefixed hexadecimal, 32 bits unsigned, blanks around it;
// no sign. The same as the window accepts.
std::optional<std::uint32_t> ParseGuard(std::string text)
{
    // Blanks are trimmed first, and an all-blank text is refused. For example, " 0x1F " gives 31,
    // while "0x" alone, "12a" and values over 32 bits give nothing.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    int base = 10;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.erase(0, 2);
        base = 16;
    }
    if (text.empty() || text[0] == '+' || text[0] == '-')
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars reports overflow through ec, and an end short of the text means trailing
    // characters.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Absent leaves the default untouched with no problem line; Bad leads to the default and a problem
// line.
enum class Read { Absent, Good, Bad };

Read ReadGuard(HKEY key, const wchar_t* name, std::uint32_t& value)
{
    DWORD type = 0;
    DWORD size = 0;
    // The first query only learns the type and the size.
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return Read::Absent;
    // A DWORD is taken only at exactly four bytes; types other than text, such as REG_QWORD, count
    // as Bad.
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD dword = 0;
        if (::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&dword), &size) != ERROR_SUCCESS)
            return Read::Bad;
        value = dword;
        return Read::Good;
    }
    if (type != REG_SZ)
        return Read::Bad;
    // One extra character leaves room for a terminating NUL that the stored text may lack; the
    // text is then cut at its first NUL.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS)
        return Read::Bad;
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
    const auto parsed = ParseGuard(Utf8(text));
    if (!parsed)
        return Read::Bad;
    value = *parsed;
    return Read::Good;
}

std::string FallbackLine(const char* name, std::uint32_t used)
{
    char guard[16];
    // Shows the value used in eight hexadecimal digits, so 42 appears as 0x0000002A.
    std::snprintf(guard, sizeof guard, "0x%08X", static_cast<unsigned>(used));
    return std::string("ОШИБКА! Неверное значение настройки ") + name + ", используется " + guard;
}

}  // namespace

LinkSettings ReadLinkSettings(const std::wstring& userKey)
{
    LinkSettings out;
    HKEY key = nullptr;
    // A key that cannot be opened gives the defaults with no problem lines.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, userKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return out;
    struct Guard {
        const wchar_t* wideName;
        const char* name;
        std::uint32_t* value;
        std::uint32_t fallback;
    };
    const Guard guards[] = {
        {L"writeOpenGuard", "writeOpenGuard", &out.writeOpenGuard, kDefaultWriteOpenGuard},
        {L"writeCloseGuard", "writeCloseGuard", &out.writeCloseGuard, kDefaultWriteCloseGuard},
    };
    for (const Guard& g : guards) {
        // ReadGuard writes value only on Good, so the reset to the fallback and the problem line
        // cover a value that could not be used.
        if (ReadGuard(key, g.wideName, *g.value) == Read::Bad) {
            *g.value = g.fallback;
            out.problems.push_back(FallbackLine(g.name, g.fallback));
        }
    }
    ::RegCloseKey(key);
    return out;
}

LinkSettings ReadLinkSettings() { return ReadLinkSettings(L"Software\\LIMER\\limer-config"); }

}  // namespace limer::cli
