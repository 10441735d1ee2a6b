/*
 * Takes, reports and releases one exclusive lock per instrument, with a Windows and a POSIX
 * version chosen at compile time. Take has three results: a lock that owns a system resource, a
 * lock that owns nothing when there is nothing to lock with, or nullopt with the holder's name
 * when someone else has it. The owned handle or descriptor lives in one field, which moves between
 * objects and is closed in the destructor. Holder does the same lookup as Take's busy path but
 * takes no lock.
 */
#include "device/instrument_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace limer {

namespace {

// Formats a holder as "name (PID n)", or "PID n" when the name is empty; "limerctl" and 4242 give
// "limerctl (PID 4242)".
std::string Named(const std::string& program, long long pid)
{
    return program.empty() ? "PID " + std::to_string(pid) : program + " (PID " + std::to_string(pid) + ")";
}

}  // namespace

std::string InstrumentBusyLine(const std::string& holder)
{
    std::string line = "Прибор ЛИМЕР подключен, но с ним уже работает другая программа";
    // An empty holder means nobody could be named, so the line ends without a colon.
    return holder.empty() ? line : line + ": " + holder;
}

#if defined(_WIN32)

namespace {

std::string Utf8(const std::wstring& wide)
{
    // The first call only measures the UTF-8 length n, and the second fills a string of exactly n
    // bytes, so no terminating zero is kept.
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Device paths differ in case between the calls that return them; the
// lock's name does not.
std::wstring LockFileOf(const std::string& devicePath)
{
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (char c : devicePath) {
        // Only ASCII letters are folded, so paths that differ only in ASCII case get the same hash
        // and the same lock file.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    std::wstring hex;
    // Sixteen hex digits, most significant nibble first with leading zeros kept, so every lock
    // name has the same length.
    for (int shift = 60; shift >= 0; shift -= 4)
        hex += L"0123456789abcdef"[(hash >> shift) & 0xf];
    wchar_t dir[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, dir);
    return std::wstring(dir, n) + L"limer-instrument-" + hex + L".lock";
}

std::string ThisProgram()
{
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, n);
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    // The suffix is compared without regard to case and cut only when something remains before it:
    // "LIMER.EXE" gives "LIMER", while a bare ".exe" stays.
    if (name.size() > 4) {
        std::wstring end = name.substr(name.size() - 4);
        for (wchar_t& c : end)
            c = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        if (end == L".exe")
            name.resize(name.size() - 4);
    }
    return Named(Utf8(name), ::GetCurrentProcessId());
}

std::optional<std::string> ReadHolder(const std::wstring& file)
{
    // The read access shares read, write and delete, so it can open the file while the holder
    // keeps it open for writing.
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    char text[256];
    DWORD got = 0;
    // At most 256 bytes are read; a failed read gives an empty text, which means someone holds the
    // lock but cannot be named.
    const bool read = ::ReadFile(h, text, sizeof text, &got, nullptr);
    ::CloseHandle(h);
    return read ? std::string(text, got) : std::string{};
}

}  // namespace

InstrumentLock::~InstrumentLock()
{
    if (handle_)
        ::CloseHandle(handle_);
}

// The moved-from lock is left holding nothing, so only one object ever closes the handle.
InstrumentLock::InstrumentLock(InstrumentLock&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

InstrumentLock& InstrumentLock::operator=(InstrumentLock&& other) noexcept
{
    // Self-assignment is skipped; closing first would close the very handle being kept.
    if (this != &other) {
        if (handle_)
            ::CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

bool InstrumentLock::holdsSomething() const { return handle_ != nullptr; }

std::optional<InstrumentLock> InstrumentLock::Take(const std::string& devicePath, std::string* holder)
{
    const std::wstring file = LockFileOf(devicePath);
    // Others may read who holds it, and nobody else may write: a second
    // writer's open fails with a sharing violation.
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (::GetLastError() != ERROR_SHARING_VIOLATION)
            return InstrumentLock{};  // nothing to lock with: the open goes on alone
        if (holder)
            *holder = ReadHolder(file).value_or(std::string{});
        return std::nullopt;
    }
    // SetEndOfFile cuts off any longer text already in the file after the name, and the flush lets
    // a reader see the name at once.
    const std::string me = ThisProgram();
    DWORD written = 0;
    ::WriteFile(h, me.data(), static_cast<DWORD>(me.size()), &written, nullptr);
    ::SetEndOfFile(h);
    ::FlushFileBuffers(h);
    InstrumentLock lock;
    // The handle moves into the lock; closing it in the destructor deletes the file because of
    // FILE_FLAG_DELETE_ON_CLOSE.
    lock.handle_ = h;
    return lock;
}

std::optional<std::string> InstrumentLock::Holder(const std::string& devicePath)
{
    return ReadHolder(LockFileOf(devicePath));
}

#else

namespace {

// A file as /proc/locks identifies it: the device's major and minor numbers and the inode.
struct FileId {
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
};

// The process that holds a flock on the file, from /proc/locks.
std::optional<long long> FlockHolder(const FileId& file)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, id;
        long long pid = 0;
        fields >> number >> kind;
        if (kind != "FLOCK")  // "->" marks a process waiting for the lock
            continue;
        if (!(fields >> advisory >> mode >> pid >> id))
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // The id field holds major and minor in hex and the inode in decimal, so "08:01:1234"
        // gives 8, 1 and 1234; a line that does not match is skipped.
        if (std::sscanf(id.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3)
            continue;
        // Only a WRITE (exclusive) flock on the same device and inode counts as the holder.
        if (major == file.major && minor == file.minor && inode == file.inode && mode == "WRITE")
            return pid;
    }
    return std::nullopt;
}

std::string ProgramOf(long long pid)
{
    // An unreadable comm file, as for a process that has ended, gives an empty name, so Named
    // shows only the PID.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Who holds the flock of the file: nullopt when nobody, empty when it
// cannot be told (a process this one cannot see).
std::optional<std::string> HolderOf(const struct stat& st)
{
    const auto pid = FlockHolder({::major(st.st_dev), ::minor(st.st_dev), static_cast<unsigned long long>(st.st_ino)});
    if (!pid)
        return std::nullopt;
    // A pid of zero or below cannot be named and gives the empty text that means an unknown
    // holder.
    return *pid > 0 ? Named(ProgramOf(*pid), *pid) : std::string{};
}

}  // namespace

InstrumentLock::~InstrumentLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

InstrumentLock::InstrumentLock(InstrumentLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstrumentLock& InstrumentLock::operator=(InstrumentLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool InstrumentLock::holdsSomething() const { return fd_ >= 0; }

std::optional<InstrumentLock> InstrumentLock::Take(const std::string& devicePath, std::string* holder)
{
    // Read access is all a flock needs; whoever may use the instrument has it.
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return InstrumentLock{};  // nothing to lock: the open goes on and says why it fails
    // With LOCK_NB, a lock held elsewhere fails at once with EWOULDBLOCK instead of waiting. On
    // success the descriptor stays open, because closing it would release the flock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        InstrumentLock lock;
        lock.fd_ = fd;
        return lock;
    }
    // errno is read before fstat and close can overwrite it.
    const bool busy = errno == EWOULDBLOCK;
    struct stat st {};
    // The file's identity is taken before close, because the holder is matched in /proc/locks by
    // device and inode.
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    // Any flock failure other than contention gives an empty lock, so the open goes on without
    // one.
    if (!busy)
        return InstrumentLock{};
    if (holder)
        *holder = known ? HolderOf(st).value_or(std::string{}) : std::string{};
    return std::nullopt;
}

std::optional<std::string> InstrumentLock::Holder(const std::string& devicePath)
{
    struct stat st {};
    // A path that cannot be stat'ed has no holder to report.
    if (::stat(devicePath.c_str(), &st) != 0)
        return std::nullopt;
    return HolderOf(st);
}

#endif

}  // namespace limer
