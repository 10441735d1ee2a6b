// Simulated instruments for --simulate[=SERIAL[:OPTION...],...]: each answers
// after the latency of a USB exchange unless latency=MS says otherwise, and
// the faults, which exist for testing, make one instrument of a row misbehave.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/sim_instrument.h"

namespace limer::cli {

struct SimulatedInstrument {
    std::string serial = limer::kDefaultSimulatedSerial;
    std::chrono::microseconds latency = kUsbReportLatency;  // per report, each way
    int unplugAfter = 0;  // > 0: unplugged after this many reports
    bool noAccess = false;  // present but cannot be opened (no access)
    bool ignoreWrites = false;  // its guards differ: it takes no written value
};

// "18000001,18000002:unplug-after=40:latency=5"; an empty value gives the
// default instrument. A serial must begin with two hexadecimal digits, the
// series. Throws std::invalid_argument naming what is wrong.
std::vector<SimulatedInstrument> ParseSimulate(std::string_view value);

// Plugs a simulated instrument into the transport at a path of its own.
std::string PlugSimulated(SimTransport& transport, const SimulatedInstrument& wanted, int index);

}  // namespace limer::cli
