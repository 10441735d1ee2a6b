// The real hidapi transport as far as a machine without instruments lets it
// go: on Linux the hidraw backend, on Windows (under Wine in CI) the Windows
// backend built from Debian's hidapi source.
#include <gtest/gtest.h>

#include "device/discovery.h"
#include "device/hidapi_transport.h"
#include "device/series.h"

namespace {

using limer::HidapiTransport;

TEST(HidapiTransport, InitialisesAndEnumeratesOrGivesTheLibrarysReason)
{
    HidapiTransport transport;
    if (transport.initialise()) {
        const auto list = transport.enumerate(limer::kVendorId);
        ASSERT_TRUE(list.has_value());
        for (const auto& d : *list) {
            EXPECT_EQ(d.vendorId, limer::kVendorId);
            EXPECT_FALSE(d.path.empty());
        }
        return;
    }
    // hid_init fails only when the system's HID functions cannot all be
    // found; Wine 8's cfgmgr32 lacks some that hidapi 0.13 looks up.
    const std::vector<std::string> lines = limer::HidLibraryFailureLines(transport);
    ASSERT_EQ(lines.size(), 2u);
#if defined(_WIN32)
    EXPECT_EQ(lines[0], "Failed to load hid.dll");
    EXPECT_EQ(transport.libraryError().rfind("resolve DLL functions: (0x", 0), 0u) << transport.libraryError();
#endif
    EXPECT_NE(transport.libraryError(), "Success");
    EXPECT_FALSE(transport.enumerate(limer::kVendorId).has_value());
}

TEST(HidapiTransport, OpeningAPathWithNoDeviceFailsWithTheSystemsWords)
{
    HidapiTransport transport;
    transport.initialise();
#if defined(_WIN32)
    const std::string path = "\\\\?\\hid#vid_0483&pid_9912#0&0&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030}";
#else
    const std::string path = "/dev/hidraw-limer-none";
#endif
    limer::OpenFailure failure;
    EXPECT_EQ(transport.open(path, &failure), nullptr);
    EXPECT_FALSE(failure.accessDenied) << failure.reason;
    EXPECT_FALSE(failure.reason.empty());
    EXPECT_NE(failure.reason, "Success");
}

}  // namespace
