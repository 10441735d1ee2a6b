// Report trace lines: every report sent and received as hex, with the
// values of the password block masked so the trace never holds it.
#pragma once

#include <string>

#include "device/link.h"

namespace limer {

class ReportTraceFormatter {
public:
    // "> 00 05 3e 00 ..." for a report sent, "< ..." for one received.
    std::string line(TraceDirection direction, const Report& report);

private:
    bool lastReadWasSecret_ = false;
};

}  // namespace limer
