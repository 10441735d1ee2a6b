/*
 * Formats each report as one hex line and appends it to the trace file under a mutex, writing "**"
 * for bytes that hold the network password. TraceFormatter carries secret_ from call to call
 * because a request is built over the buffer the previous reply left. On a send, the bytes the
 * builder rewrote stop being secret, and a write or read of a password parameter marks its value
 * bytes. On a receive, pending_ becomes the set to hide. line must therefore see every report
 * once, in exchange order.
 */
#include "device/report_trace.h"

#include <cerrno>
#include <system_error>

#include "device/params.h"
#include "device/utf8_path.h"

namespace limer {

namespace {

// Parameters 62..69: the eight parameters of the password block.
constexpr std::uint16_t kFirstSecretParam = paramPassw;
constexpr std::uint16_t kLastSecretParam = paramPassw + 7;

std::string Reason(int error)
{
    // An errno of 0 gives "unknown error" instead of the category's message for 0.
    return error != 0 ? std::generic_category().message(error) : std::string("unknown error");
}

bool SecretParam(std::uint16_t param) { return param >= kFirstSecretParam && param <= kLastSecretParam; }

// For example, field {2, 4} sets bits 2..5.
std::bitset<kReportSize> Bytes(ReportField field)
{
    std::bitset<kReportSize> bytes;
    for (std::size_t i = 0; i < field.width; ++i)
        bytes.set(field.at + i);
    return bytes;
}

// The bytes each command's builder writes; the others keep what the buffer held.
std::bitset<kReportSize> WrittenBytes(std::uint8_t command)
{
    // A code with no layout still rewrites bytes 0 and 1, so only those two are cleared.
    std::bitset<kReportSize> w = Bytes(kReportId) | Bytes(kCommandCode);
    if (const CommandLayout* layout = LayoutOf(command))
        for (ReportField field : layout->request)
            w |= Bytes(field);
    return w;
}

}  // namespace

std::string TraceFormatter::line(TraceDirection direction, const Report& report)
{
    std::bitset<kReportSize> hide;
    if (direction == TraceDirection::Sent) {
        const Command command = CommandOf(report);
        // Bytes the builder just overwrote no longer hold earlier password bytes.
        secret_ &= ~WrittenBytes(command);
        pending_.reset();
        // Writing a password parameter puts password bytes in bytes 4..7 of the request.
        if (command == cmdWriteParam && SecretParam(static_cast<std::uint16_t>(Get(report, wire::WriteParam::param)))) {
            secret_ |= Bytes(wire::WriteParam::value);
            pending_ |= Bytes(wire::WriteParam::value);  // in case the reply echoes the request
        }
        // Reading a password parameter brings its value back in bytes 2..5 of the reply.
        if (command == cmdReadParam && SecretParam(static_cast<std::uint16_t>(Get(report, wire::ReadParam::param))))
            pending_ |= Bytes(wire::ReadParam::value);
        hide = secret_;
    } else {
        // A reply replaces the whole buffer.
        hide = pending_;
        // The reply overwrote the buffer, so only the bytes it hid still hold password bytes.
        secret_ = pending_;
        pending_.reset();
    }

    static const char digits[] = "0123456789abcdef";
    std::string out = direction == TraceDirection::Sent ? "> " : "< ";
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (i > 0)
            out += ' ';
        if (hide.test(i)) {
            out += "**";
        } else {
            // High nibble first: byte 0x3a prints as "3a".
            out += digits[report[i] >> 4];
            out += digits[report[i] & 0x0f];
        }
    }
    return out;
}

// LF line ends on every system, as the tests and tools that read it expect.
ReportTraceWriter::ReportTraceWriter(const std::string& path)
{
    // Cleared so that a failed open reports its own errno and not an earlier one.
    errno = 0;
    out_.open(Utf8Path(path), std::ios::out | std::ios::binary | std::ios::app);
    if (!out_.is_open())
        failure_ = Reason(errno);
}

void ReportTraceWriter::record(TraceDirection direction, const Report& report)
{
    const std::lock_guard lock(mutex_);
    // After the first failure nothing more is written, which keeps the trace free of gaps.
    if (!out_.is_open() || failure_)
        return;
    errno = 0;
    out_ << formatter_.line(direction, report) << '\n';
    // The flush pushes the line to the file now, so a failed write shows up in the stream state at
    // once.
    out_.flush();
    if (!out_)
        failure_ = Reason(errno);
}

std::optional<std::string> ReportTraceWriter::failure() const
{
    const std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace limer
