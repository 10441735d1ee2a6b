// The simulated instrument's firmware: the parameter table, the clock, the
// write guards, the memory erase and the network apply. A request comes in
// and a reply goes out, a pure function of the request, the state and the
// host's local time handed in; how reports travel (latency, faults, the
// journal) is the simulated instrument's endpoint, not this.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "device/report.h"

namespace limer {

class SimFirmware {
public:
    // The state of a new instrument: factory defaults and the page defaults.
    SimFirmware(std::uint32_t openGuard, std::uint32_t closeGuard);

    // One request; localNow is the host's local time as seconds since 1970
    // read as if it were UTC (see LocalNow).
    Report process(const Report& request, std::chrono::seconds localNow);

    std::int32_t param(std::uint16_t number) const;
    void setParam(std::uint16_t number, std::int32_t value);
    // Sets a packed-text block from UTF-8 text, cut to the block (tests may
    // store texts the program would refuse).
    void setText(std::uint16_t firstParam, std::size_t blockBytes, const std::string& utf8);
    std::string text(std::uint16_t firstParam, std::size_t blockBytes) const;
    bool sequenceOpen() const { return sequenceOpen_; }
    int networkApplyCount() const { return applyCount_; }
    int eraseCount() const { return eraseCount_; }

    // The instrument's clock at the host's local time localNow.
    ClockRecord clockAt(std::chrono::seconds localNow) const;
    // Forces the bytes of every cmdReadClock reply (nullopt: the clock again).
    void setClockReply(std::optional<ClockRecord> reply) { clockReply_ = reply; }

private:
    std::uint32_t openGuard_;
    std::uint32_t closeGuard_;
    std::map<std::uint16_t, std::int32_t> params_;
    std::map<std::uint16_t, std::int32_t> staged_;
    bool sequenceOpen_ = false;
    int applyCount_ = 0;
    int eraseCount_ = 0;
    std::chrono::seconds clockOffset_{0};
    std::optional<ClockRecord> clockReply_;
};

// The host's local wall-clock time as seconds since 1970 as if it were UTC,
// so that calendar arithmetic needs no time zone.
std::chrono::seconds LocalNow();

}  // namespace limer
