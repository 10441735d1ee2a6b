// What the simulated instrument received, reduced to what each command
// carries, and the log lines of a result: shared by the page tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "device/link.h"
#include "device/report.h"
#include "device/sim_instrument.h"
#include "pages/op_result.h"

namespace limer::pages {

// Readable failure output for log lines.
inline void PrintTo(const LogLine& line, std::ostream* os)
{
    *os << (line.stamped ? "stamped \"" : "direct \"") << line.text << '"';
}

// One received report: command, parameter (-1 where it has none) and value.
struct Sent {
    int cmd;
    int param;
    std::int64_t value;
    friend bool operator==(const Sent&, const Sent&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Sent& s)
    {
        return os << "{cmd " << s.cmd << ", param " << s.param << ", value " << s.value << "}";
    }
};

inline Sent Open() { return {cmdWriteOpen, -1, kDefaultWriteOpenGuard}; }
inline Sent Close() { return {cmdWriteClose, -1, kDefaultWriteCloseGuard}; }
inline Sent Write(int param, std::int32_t value) { return {cmdWriteParam, param, value}; }
inline Sent Read(int param) { return {cmdReadParam, param, 0}; }

inline std::vector<Sent> Decode(const std::vector<Report>& reports)
{
    std::vector<Sent> out;
    for (const Report& r : reports) {
        EXPECT_EQ(Get(r, kReportId), 0u) << "report ID";
        const Command cmd = CommandOf(r);
        switch (cmd) {
        case cmdWriteOpen:
            out.push_back({cmd, -1, Get(r, wire::WriteOpen::guard)});
            break;
        case cmdWriteClose:
            out.push_back({cmd, -1, Get(r, wire::WriteClose::guard)});
            break;
        case cmdWriteParam:
            out.push_back({cmd, static_cast<int>(Get(r, wire::WriteParam::param)),
                           static_cast<std::int32_t>(Get(r, wire::WriteParam::value))});
            break;
        case cmdReadParam:
            out.push_back({cmd, static_cast<int>(Get(r, wire::ReadParam::param)), 0});
            break;
        default:
            out.push_back({cmd, -1, 0});
            break;
        }
    }
    return out;
}

// A write sequence as sent, followed by the read-back of every parameter it
// wrote, in the order written.
inline std::vector<Sent> WithReadBack(std::vector<Sent> sequence)
{
    const std::vector<Sent> written = sequence;
    for (const Sent& s : written)
        if (s.cmd == cmdWriteParam)
            sequence.push_back(Read(s.param));
    return sequence;
}

using Bytes = std::vector<int>;

// The code and the payload of a request: what the command owns. The bytes
// after them are whatever the previous reply left and carry no meaning.
inline Bytes Meaningful(const Report& r)
{
    std::size_t end = kCommandCode.at + kCommandCode.width;
    if (const CommandLayout* layout = LayoutOf(CommandOf(r)))
        for (ReportField f : layout->request)
            end = std::max<std::size_t>(end, f.at + f.width);
    return Bytes(r.begin() + kCommandCode.at, r.begin() + static_cast<std::ptrdiff_t>(end));
}

inline int ReadsOf(const SimInstrument& inst, std::uint16_t param)
{
    int n = 0;
    for (const Report& r : inst.received())
        n += CommandOf(r) == cmdReadParam && Get(r, wire::ReadParam::param) == param;
    return n;
}

inline std::vector<std::string> Lines(const OpResult& r)
{
    std::vector<std::string> out;
    for (const LogLine& l : r.log)
        out.push_back(l.text);
    return out;
}

inline const std::string kNoLink = kNoLinkMessage;

}  // namespace limer::pages
