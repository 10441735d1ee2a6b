// The device link's settings limerctl shares with the window: the two write
// guards, read where the window keeps them, and one line for each value
// that could not be used and fell back to its default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/guards.h"

namespace limer::cli {

struct LinkSettings {
    std::uint32_t writeOpenGuard = kDefaultWriteOpenGuard;
    std::uint32_t writeCloseGuard = kDefaultWriteCloseGuard;
    std::vector<std::string> problems;
};

LinkSettings ReadLinkSettings();

#if defined(_WIN32)
// From the registry key under HKEY_CURRENT_USER where the window's settings
// are on Windows (Software\LIMER\limer-config): a text value in decimal or
// 0x-prefixed hexadecimal, or a DWORD.
LinkSettings ReadLinkSettings(const std::wstring& userKey);
#endif

}  // namespace limer::cli
