// Discovery of the instrument among the present HID devices. Keeps the open
// handle in the link while the same instrument stays present, closes it as
// soon as the instrument is gone and opens anew when it comes back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/link.h"
#include "device/transport.h"

namespace limer {

struct DiscoveryResult {
    bool found = false;
    std::uint16_t series = 0;
    std::vector<std::string> log;  // lines to log, in order
};

class Discovery {
public:
    Discovery(HidTransport& transport, DeviceLink& link);

    // Initialises the HID library; returns the lines to log when it fails.
    std::vector<std::string> LoadHidLibrary();
    bool libraryLoaded() const { return libraryLoaded_; }

    DiscoveryResult FindDevice();
    std::uint16_t deviceSeries() const { return deviceSeries_; }

private:
    HidTransport& transport_;
    DeviceLink& link_;
    bool libraryLoaded_ = false;
    std::string openPath_;       // path of the handle held in the link
    std::string lastOpenFailure_;  // the open-failure line last logged
    std::uint16_t deviceSeries_ = 0;
};

}  // namespace limer
