#include "cli/platform.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <atomic>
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

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<DWORD> stopEvent{~DWORD{0}};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    DWORD none = ~DWORD{0};
    stopEvent.compare_exchange_strong(none, event);
    stopRequested = true;
    // On a console closing, logging off or shutting down the process ends
    // when this returns: it waits here while the program finishes the
    // operation in progress and exits (the system allows some seconds).
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

// The system's words for a Windows error code.
std::string WindowsReason(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = n && text ? std::wstring(text, n) : std::wstring{};
    ::LocalFree(text);
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : Utf8(words.c_str());
}

std::string WriteAll(HANDLE file, std::string_view text)
{
    while (!text.empty()) {
        DWORD written = 0;
        const DWORD chunk = text.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(text.size());
        if (!::WriteFile(file, text.data(), chunk, &written, nullptr))
            return WindowsReason(::GetLastError());
        if (written == 0)
            return WindowsReason(ERROR_DISK_FULL);
        text.remove_prefix(written);
    }
    return {};
}

bool RegularFile(HANDLE file) { return ::GetFileType(file) == FILE_TYPE_DISK; }

class WindowsAppendFile : public AppendFile {
public:
    explicit WindowsAppendFile(HANDLE file) : file_(file) {}

    std::optional<char> lastByte() override
    {
        LARGE_INTEGER size{};
        if (!RegularFile(file_.get()) || !::GetFileSizeEx(file_.get(), &size) || size.QuadPart == 0)
            return std::nullopt;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((size.QuadPart - 1) & 0xffffffff);
        at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
        char last = '\n';
        DWORD got = 0;
        if (!::ReadFile(file_.get(), &last, 1, &got, &at) || got != 1)
            last = '\n';
        return last;
    }

    std::string append(std::string_view text) override
    {
        if (std::string reason = WriteAll(file_.get(), text); !reason.empty())
            return reason;
        if (RegularFile(file_.get()) && !::FlushFileBuffers(file_.get()))
            return WindowsReason(::GetLastError());
        return {};
    }

private:
    UniqueHandle file_;
};

}  // namespace

void WatchStopSignals() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

const std::atomic<bool>& StopRequested() { return stopRequested; }

std::string StopRequestName()
{
    switch (stopEvent.load()) {
    case CTRL_C_EVENT:
        return "Ctrl+C";
    case CTRL_BREAK_EVENT:
        return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
        return "the console's closing";
    case CTRL_LOGOFF_EVENT:
        return "logging off";
    case CTRL_SHUTDOWN_EVENT:
        return "the system's shutdown";
    default:
        return {};
    }
}

std::string WriteProfileFile(const std::string& path, const std::string& text, bool ownerOnly)
{
    OwnerOnlyAcl owner;
    if (ownerOnly && !owner.build())
        return WindowsReason(::GetLastError());
    const std::wstring target = Utf8Path(path).wstring();
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "Is a directory";
    // The new file gets its access list as it is made: a password is never
    // in a file others may read, not even for a moment.
    SECURITY_ATTRIBUTES security{sizeof security, owner.descriptor(), FALSE};
    const std::wstring temporary = target + L"." + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
    // Bytes as they are: the profile has LF line ends on every system.
    // A new file, never one left behind: an old one would keep its access list.
    ::DeleteFileW(temporary.c_str());
    const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, ownerOnly ? &security : nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return WindowsReason(::GetLastError());
    std::string reason;
    {
        const UniqueHandle guard(file);
        reason = WriteAll(file, text);
        if (reason.empty() && !::FlushFileBuffers(file))
            reason = WindowsReason(::GetLastError());
    }
    if (reason.empty()
        && !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        reason = WindowsReason(::GetLastError());
    if (!reason.empty())
        ::DeleteFileW(temporary.c_str());
    return reason;
}

std::unique_ptr<AppendFile> AppendFile::Open(const std::string& path, std::string* reason)
{
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end.
    const HANDLE file =
        ::CreateFileW(Utf8Path(path).c_str(), FILE_APPEND_DATA | GENERIC_READ | SYNCHRONIZE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = WindowsReason(::GetLastError());
        return nullptr;
    }
    return std::make_unique<WindowsAppendFile>(file);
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
