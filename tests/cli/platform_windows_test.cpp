// The access list an owner-only profile gets on Windows. Wine keeps no
// access lists on files, so the descriptor itself is checked here; the
// end-to-end test checks the file where Windows keeps them.
#if defined(_WIN32)
#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include "cli/platform.h"

namespace {

std::wstring CurrentUserSidText()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    unsigned char buffer[256];
    DWORD size = 0;
    const bool ok = ::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    ::CloseHandle(token);
    wchar_t* text = nullptr;
    if (!ok || !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text))
        return {};
    std::wstring out(text);
    ::LocalFree(text);
    return out;
}

TEST(OwnerOnlyProfile, ProtectedListWithTheUserAlone)
{
    const std::wstring user = CurrentUserSidText();
    ASSERT_FALSE(user.empty());
    // P: nothing inherited from the folder; one entry: full access (FA) for the user.
    EXPECT_EQ(limer::cli::OwnerOnlyDescriptorText(), L"D:P(A;;FA;;;" + user + L")");
}

}  // namespace
#endif
