// The report trace: password bytes never reach the trace, wherever they
// linger in the one report buffer.
#include <gtest/gtest.h>

#include "device/params.h"
#include "device/report.h"
#include "device/report_trace.h"

namespace {

limer::Report Request(void (*build)(limer::Report&, std::uint16_t), limer::Report& buffer, std::uint16_t param)
{
    build(buffer, param);
    return buffer;
}

TEST(TraceFormatter, PasswordBytesAreMaskedWhereverTheyLinger)
{
    limer::TraceFormatter f;
    limer::Report buffer{};
    using limer::TraceDirection;

    // Writing a password parameter: its value bytes are masked.
    limer::BuildWriteParam(buffer, 62, 0x61626364);
    EXPECT_EQ(f.line(TraceDirection::Sent, buffer), "> 00 06 3e 00 ** ** ** ** 00 00");
    // The reply inside the sequence does not echo them here, but would be hidden.
    limer::Report reply{};
    reply[1] = 6;
    EXPECT_EQ(f.line(TraceDirection::Received, reply), "< 00 06 00 00 ** ** ** ** 00 00");
    buffer = reply;

    // Reading one: the reply's value is masked, and the next request, built
    // over that reply, still carries two of its bytes.
    Request(limer::BuildReadParam, buffer, 63);
    EXPECT_EQ(f.line(TraceDirection::Sent, buffer), "> 00 05 3f 00 ** ** ** ** 00 00");
    reply = {0, 5, 0x64, 0x63, 0x62, 0x61, 0, 0, 0, 0};
    EXPECT_EQ(f.line(TraceDirection::Received, reply), "< 00 05 ** ** ** ** 00 00 00 00");
    buffer = reply;
    Request(limer::BuildReadParam, buffer, limer::paramIPAddr);
    EXPECT_EQ(f.line(TraceDirection::Sent, buffer), "> 00 05 46 00 ** ** 00 00 00 00");
    reply = {0, 5, 0x2e, 0x32, 0x39, 0x31, 0, 0, 0, 0};
    EXPECT_EQ(f.line(TraceDirection::Received, reply), "< 00 05 2e 32 39 31 00 00 00 00");
    buffer = reply;

    // Other parameters are shown whole.
    limer::BuildWriteParam(buffer, 61, 0x61626364);
    EXPECT_EQ(f.line(TraceDirection::Sent, buffer), "> 00 06 3d 00 64 63 62 61 00 00");
    limer::BuildWriteParam(buffer, 70, 0x61626364);
    EXPECT_EQ(f.line(TraceDirection::Sent, buffer), "> 00 06 46 00 64 63 62 61 00 00");
}

}  // namespace
