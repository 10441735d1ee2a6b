/*
 * Formats each traced report as a hex line, blanking the value bytes of any read or write of the
 * eight parameters from paramPassw on; the formatter remembers a secret read so that the reply
 * after it is masked too.
 */
#include "device/trace.h"

#include <cstdio>

#include "device/params.h"

namespace limer {

namespace {
bool IsSecret(std::uint16_t param) { return param >= paramPassw && param < paramPassw + 8; }

std::string Hex(const Report& r, std::size_t maskFrom, std::size_t maskTo)
{
    std::string out;
    char byte[4];
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (i)
            out += ' ';
        if (i >= maskFrom && i < maskTo) {
            out += "**";
            continue;
        }
        std::snprintf(byte, sizeof byte, "%02x", r[i]);
        out += byte;
    }
    return out;
}
}  // namespace

std::string ReportTraceFormatter::line(TraceDirection direction, const Report& r)
{
    std::size_t from = 0, to = 0;
    if (direction == TraceDirection::Sent) {
        // Recomputed on every sent report, so only a reply received right after a secret read is
        // masked.
        lastReadWasSecret_ = r[1] == cmdReadParam && IsSecret(GetU16(r, 2));
        if (r[1] == cmdWriteParam && IsSecret(GetU16(r, 2))) {
            from = 4;
            to = 8;
        }
        return "> " + Hex(r, from, to);
    }
    if (lastReadWasSecret_) {
        from = 2;
        to = 6;
        lastReadWasSecret_ = false;
    }
    return "< " + Hex(r, from, to);
}

}  // namespace limer
