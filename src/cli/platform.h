// What limerctl does differently on POSIX systems and on Windows.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace limer::cli {

// The command line's arguments as UTF-8, the program's name left out.
// Windows passes main() the narrow code page's text, which has no room for
// every name a user may type; there they are taken from the wide command line.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

// Makes the console show the UTF-8 the program writes to std::cout and
// std::cerr (the Russian messages); nothing to do where the terminal takes
// UTF-8 already. Output to a file or a pipe stays UTF-8 bytes.
void UseUtf8Console();

// Turns the signals that ask a program to end (SIGINT, SIGTERM, SIGHUP; on
// Windows Ctrl+C, Ctrl+Break and the console's closing) into a stop
// request, so that no write sequence is cut in the middle. Call before any
// other thread starts: on POSIX the signals are blocked in every thread and
// taken by one of their own, so no exchange with the instrument is broken
// off by them either. SIGPIPE is ignored: a closed pipe is a write error.
void WatchStopSignals();
// Set once a stop was asked for.
const std::atomic<bool>& StopRequested();
// The name of what asked ("SIGTERM"); empty before that.
std::string StopRequestName();

// Writes the profile in place of the file at path: into a new file beside
// it, then renamed over it, so that a failed write leaves the old file as it
// was. When ownerOnly, only the user who runs the program may read or change
// it: mode 0600, or on Windows an access list that names that user alone and
// inherits nothing. A path that is no regular file (a device, a pipe) is
// written in place. Empty on success, else the system's reason.
std::string WriteProfileFile(const std::string& path, const std::string& text, bool ownerOnly);

// A file that is appended to one whole piece at a time, each piece handed
// to the system and to the disk before the call returns.
class AppendFile {
public:
    virtual ~AppendFile() = default;
    // Opens path for appending, creating it if absent; nullptr and *reason
    // when it cannot be.
    static std::unique_ptr<AppendFile> Open(const std::string& path, std::string* reason);
    // The file's last byte; nullopt when it is empty or no regular file.
    virtual std::optional<char> lastByte() = 0;
    // Empty on success, else the system's reason (some of text may be in
    // the file then).
    virtual std::string append(std::string_view text) = 0;
};

#if defined(_WIN32)
// The security descriptor an owner-only profile gets, in the system's SDDL
// text: a protected access list with one entry, full access for the user
// this process runs as. Empty when it cannot be built.
std::wstring OwnerOnlyDescriptorText();
#endif

}  // namespace limer::cli
