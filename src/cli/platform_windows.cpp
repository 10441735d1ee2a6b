#include "cli/platform.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <iostream>
#include <memory>
#include <streambuf>

#include "device/utf8_path.h"

namespace limer::cli {

namespace {

std::string Utf8(const wchar_t* text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(static_cast<std::size_t>(n - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

struct HandleCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// An access list with one entry: full access for the user this process
// runs as.
class OwnerOnlyAcl {
public:
    bool build()
    {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
            return false;
        const UniqueHandle tokenGuard(token);
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        if (size == 0)
            return false;
        user_.resize(size);
        if (!::GetTokenInformation(token, TokenUser, user_.data(), size, &size))
            return false;
        PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
        acl_.resize(aclSize);
        return ::InitializeAcl(acl(), aclSize, ACL_REVISION)
               && ::AddAccessAllowedAce(acl(), ACL_REVISION, FILE_ALL_ACCESS, sid)
               && ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION)
               && ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl(), FALSE)
               && ::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    PACL acl() { return reinterpret_cast<PACL>(acl_.data()); }
    SECURITY_DESCRIPTOR* descriptor() { return &descriptor_; }

private:
    std::vector<unsigned char> user_;
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
};

}  // namespace

std::vector<std::string> CommandLineArguments(int, char*[])
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 1; wide && i < count; ++i)
        out.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    return out;
}

namespace {

// Text for a console goes out as UTF-16 through WriteConsoleW, which shows
// every character whatever the console's code page. The C runtime's own
// console output hands the console one byte at a time, which no code page
// turns back into Cyrillic; a character cut at the end of a write waits
// for its remaining bytes.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            pending_ += traits_type::to_char_type(c);
            emit();
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        pending_.append(s, static_cast<std::size_t>(n));
        emit();
        return n;
    }

private:
    void emit()
    {
        // Up to the last whole character: a lead byte whose sequence is
        // not complete yet stays behind.
        std::size_t whole = pending_.size();
        for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
            const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
            if ((byte & 0xC0) != 0x80) {
                const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
                if (length > back)
                    whole = pending_.size() - back;
                break;
            }
        }
        if (whole == 0)
            return;
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), wide.data(), n);
        DWORD written = 0;
        ::WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        pending_.erase(0, whole);
    }

    HANDLE console_;
    std::string pending_;
};

// A console behind the handle, or nullptr when it is a file or a pipe,
// which get the UTF-8 bytes as they are.
HANDLE Console(DWORD which)
{
    const HANDLE h = ::GetStdHandle(which);
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetConsoleMode(h, &mode) ? h : nullptr;
}

}  // namespace

void UseUtf8Console()
{
    if (const HANDLE out = Console(STD_OUTPUT_HANDLE)) {
        // Never destroyed: the streams are flushed after static objects go.
        std::cout.flush();
        std::cout.rdbuf(new ConsoleBuffer(out));
    }
    if (const HANDLE err = Console(STD_ERROR_HANDLE)) {
        std::cerr.rdbuf(new ConsoleBuffer(err));
    }
}

bool WriteProfileFile(const std::string& path, const std::string& text, bool ownerOnly)
{
    OwnerOnlyAcl owner;
    if (ownerOnly && !owner.build())
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, owner.descriptor(), FALSE};
    // Bytes as they are: the profile has LF line ends on every system.
    const HANDLE file = ::CreateFileW(Utf8Path(path).c_str(), GENERIC_WRITE | (ownerOnly ? WRITE_DAC : 0), 0,
                                      ownerOnly ? &attributes : nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const UniqueHandle guard(file);
    // A file that was there keeps its old access list through CREATE_ALWAYS;
    // it is replaced before the password goes in.
    bool ok =
        !ownerOnly
        || ::SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             nullptr, nullptr, owner.acl(), nullptr)
               == ERROR_SUCCESS;
    const char* p = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
        DWORD written = 0;
        const DWORD chunk = left > 1u << 20 ? 1u << 20 : static_cast<DWORD>(left);
        if (!::WriteFile(file, p, chunk, &written, nullptr) || written == 0)
            ok = false;
        else
            p += written, left -= written;
    }
    return ok;
}

std::wstring OwnerOnlyDescriptorText()
{
    OwnerOnlyAcl owner;
    wchar_t* text = nullptr;
    if (!owner.build()
        || !::ConvertSecurityDescriptorToStringSecurityDescriptorW(owner.descriptor(), SDDL_REVISION_1,
                                                                   DACL_SECURITY_INFORMATION, &text, nullptr))
        return {};
    std::wstring out(text);
    ::LocalFree(text);
    return out;
}

}  // namespace limer::cli
