#include "cli/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace limer::cli {

std::vector<std::string> CommandLineArguments(int argc, char* argv[])
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void UseUtf8Console() {}

bool WriteProfileFile(const std::string& path, const std::string& text, bool ownerOnly)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0)
        return false;
    bool ok = !ownerOnly || ::fchmod(fd, 0600) == 0;
    const char* p = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            ok = false;
        else
            p += n, left -= static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

}  // namespace limer::cli
