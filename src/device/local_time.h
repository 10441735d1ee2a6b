// The broken-down local time of a moment, on POSIX systems and on Windows
// alike (localtime_r is POSIX; Windows has localtime_s with its arguments
// the other way round). Both are thread-safe, unlike std::localtime.
#pragma once

#include <ctime>

namespace limer {

inline std::tm LocalTime(std::time_t t)
{
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

}  // namespace limer
