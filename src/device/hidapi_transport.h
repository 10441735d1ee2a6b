// Real instruments through hidapi (the hidraw backend on Linux, the Windows
// backend, linked in, on Windows).
#pragma once

#include "device/transport.h"

namespace limer {

class HidapiTransport : public HidTransport {
public:
    HidapiTransport() = default;
    ~HidapiTransport() override;
    HidapiTransport(const HidapiTransport&) = delete;
    HidapiTransport& operator=(const HidapiTransport&) = delete;

    bool initialise() override;
    std::string libraryName() const override;
    std::optional<std::vector<HidDeviceInfo>> enumerate(std::uint16_t vendorId) override;
    std::unique_ptr<HidHandle> open(const std::string& path, OpenFailure* failure) override;
    // The library's own words on its last failure that belongs to no open
    // device (a failed initialise, enumeration or open); "Success" when none.
    std::string libraryError() const;

private:
    bool initialised_ = false;
};

}  // namespace limer
