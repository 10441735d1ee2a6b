// One program at a time on an instrument: the window and limerctl each hold
// the instrument's lock for as long as they hold it open, so their reports
// never interleave. The lock goes with the process: a program that ends in
// any way, a crash included, leaves no lock behind.
//
// Linux: an exclusive flock(2) on the device node itself, which every user
// who may open the instrument can take; who holds it is found in
// /proc/locks. Windows: a file in the user's temporary folder, named after
// the device path, that the holder keeps open for writing with nobody else
// allowed to write, and which holds the holder's name; it goes away when
// the holder closes it.
#pragma once

#include <optional>
#include <string>

namespace limer {

class InstrumentLock {
public:
    InstrumentLock() = default;  // holds nothing
    ~InstrumentLock();
    InstrumentLock(InstrumentLock&& other) noexcept;
    InstrumentLock& operator=(InstrumentLock&& other) noexcept;
    InstrumentLock(const InstrumentLock&) = delete;
    InstrumentLock& operator=(const InstrumentLock&) = delete;

    // Takes the lock of the instrument at devicePath. nullopt when another
    // program (or another handle of this one) holds it; *holder then names
    // it ("limerctl (PID 4242)"), or is empty when that cannot be known.
    // Where there is nothing to lock (a path that cannot be opened: the
    // instrument's own open then says why), the lock returned holds nothing.
    static std::optional<InstrumentLock> Take(const std::string& devicePath, std::string* holder = nullptr);

    // Who holds the lock of the instrument at devicePath, without taking it;
    // nullopt when nobody does, an empty text when someone unknown does.
    static std::optional<std::string> Holder(const std::string& devicePath);

    bool holdsSomething() const;

private:
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The line shown when another program works on the instrument.
std::string InstrumentBusyLine(const std::string& holder);

}  // namespace limer
