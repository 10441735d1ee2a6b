// Real instruments through hidapi (the hidraw backend on Linux).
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

private:
    bool initialised_ = false;
};

}  // namespace limer
