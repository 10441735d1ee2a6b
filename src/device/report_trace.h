// The report trace of --report-trace: every report sent and received as one
// hex line ("> " sent to the instrument, "< " received from it). The bytes of
// the network password never reach the file: they are written as "**".
#pragma once

#include <bitset>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include "device/link.h"
#include "device/report.h"

namespace limer {

// Formats trace lines and keeps track of which bytes of the one report
// buffer hold password bytes (a request is built over the previous reply,
// so a password byte can linger into the next request).
class TraceFormatter {
public:
    std::string line(TraceDirection direction, const Report& report);

private:
    std::bitset<kReportSize> secret_;  // buffer bytes holding password bytes
    std::bitset<kReportSize> pending_;  // bytes of the coming reply to hide
};

class ReportTraceWriter {
public:
    explicit ReportTraceWriter(const std::string& path);  // appends
    bool isOpen() const { return out_.is_open(); }
    // Called on the device thread.
    void record(TraceDirection direction, const Report& report);
    // Why the file could not be opened or a line could not be written (the
    // system's words); nullopt while every line has reached the file. Once
    // a line failed no further line is written, so the trace never has a gap.
    std::optional<std::string> failure() const;

private:
    mutable std::mutex mutex_;
    std::ofstream out_;
    TraceFormatter formatter_;
    std::optional<std::string> failure_;
};

}  // namespace limer
