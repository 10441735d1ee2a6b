/*
 * Gives POSIX behaviour for the platform calls. A detached thread waits in sigwait for SIGINT,
 * SIGTERM and SIGHUP, which every later thread inherits as blocked, and it records them as a stop
 * request. WriteAll retries partial and interrupted writes and serves both the profile writer and
 * the append file. Profiles are replaced through a temporary file that is synced and then renamed;
 * append files sync each piece when they are regular files.
 */
#include "cli/platform.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "cli/output.h"

namespace limer::cli {

namespace {

std::atomic<bool> stopRequested{false};
// The first signal received; 0 while none has come.
std::atomic<int> stopSignal{0};

std::string WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 with bytes still left is reported as ENOSPC.
        if (n <= 0)
            return SystemReason(n < 0 ? errno : ENOSPC);
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

class PosixAppendFile : public AppendFile {
public:
    PosixAppendFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixAppendFile() override { ::close(fd_); }

    std::optional<char> lastByte() override
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
            return std::nullopt;
        // Opened for appending only; the last byte is read through a handle of its own.
        const int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        // A byte that cannot be read is reported as a newline.
        char last = '\n';
        if (in >= 0) {
            if (::pread(in, &last, 1, st.st_size - 1) != 1)
                last = '\n';
            ::close(in);
        }
        return last;
    }

    std::string append(std::string_view text) override
    {
        if (std::string reason = WriteAll(fd_, text); !reason.empty())
            return reason;
        struct stat st {};
        // A device or a pipe has no disk to reach.
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::fdatasync(fd_) != 0)
            return SystemReason(errno);
        return {};
    }

private:
    int fd_;
    std::string path_;
};

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char* argv[])
{
    // argv[0] is skipped; with argc 1 the result is empty.
    return std::vector<std::string>(argv + 1, argv + argc);
}

void UseUtf8Console() {}

void WatchStopSignals()
{
    // With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, s);
    // If the mask cannot be set, no thread starts and the signals keep their default action.
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    // compare_exchange keeps only the first signal's number for StopRequestName; later signals
    // still set the flag.
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (::sigwait(&set, &signal) != 0)
                continue;
            int none = 0;
            stopSignal.compare_exchange_strong(none, signal);
            stopRequested = true;
        }
    }).detach();
}

const std::atomic<bool>& StopRequested() { return stopRequested; }

std::string StopRequestName()
{
    switch (stopSignal.load()) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return {};
    }
}

std::string WriteProfileFile(const std::string& path, const std::string& text, bool ownerOnly)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // A link is followed: the file it names is replaced, the link stays.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        // canonical resolves every link in the chain; on error the path stays as given.
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // stat follows links, so a link to a directory is refused here too.
    if (exists && S_ISDIR(st.st_mode))
        return SystemReason(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // /dev/stdout, a pipe: nothing to rename over.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return SystemReason(errno);
        std::string reason = WriteAll(fd, text);
        if (::close(fd) != 0 && reason.empty())
            reason = SystemReason(errno);
        return reason;
    }

    // The temporary file lies beside the target, so rename stays within one filesystem and
    // replaces the target in one step. mkstemp replaces XXXXXX with unique characters and creates
    // the file.
    std::string temporary = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return SystemReason(errno);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Mode: 0600 when ownerOnly; otherwise the existing file's permission bits, or 0666 less the
    // umask, which is read by setting it and putting it back. Example: a umask of 022 gives 0644.
    mode_t mode = 0600;
    if (!ownerOnly) {
        if (exists) {
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
    }
    std::string reason;
    if (::fchmod(fd, mode) != 0)
        reason = SystemReason(errno);
    if (reason.empty())
        reason = WriteAll(fd, text);
    // fsync runs before the rename, so the name never points at contents that are not yet on disk.
    if (reason.empty() && ::fsync(fd) != 0)
        reason = SystemReason(errno);
    if (::close(fd) != 0 && reason.empty())
        reason = SystemReason(errno);
    if (reason.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
        reason = SystemReason(errno);
    // On any failure the temporary file is removed and the target is left untouched.
    if (!reason.empty())
        ::unlink(temporary.c_str());
    return reason;
}

std::unique_ptr<AppendFile> AppendFile::Open(const std::string& path, std::string* reason)
{
    // open applies the umask to 0666 when it creates the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        *reason = SystemReason(errno);
        return nullptr;
    }
    return std::make_unique<PosixAppendFile>(fd, path);
}

}  // namespace limer::cli
