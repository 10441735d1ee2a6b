// The seam between the device link and whatever carries its reports: hidapi
// for real instruments, the simulated instrument for tests and --simulate.
// The calls mirror hidapi's so that both sides behave alike.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace limer {

struct HidDeviceInfo {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // nullopt when the device's serial number string could not be read.
    std::optional<std::u32string> serialNumber;
};

class HidHandle {
public:
    virtual ~HidHandle() = default;
    // Sends one output report; data[0] is the report ID (0: unnumbered).
    // Returns the number of bytes written or -1 on error.
    virtual int write(std::span<const std::uint8_t> data) = 0;
    // Reads one input report without its report ID, waiting at most
    // timeoutMs (0: do not wait). Returns the number of bytes read,
    // 0 when nothing came in time, -1 on error (a device that is gone).
    virtual int read(std::span<std::uint8_t> data, int timeoutMs) = 0;
};

struct OpenFailure {
    bool accessDenied = false;
    std::string reason;  // the system's words, for other errors
};

class HidTransport {
public:
    virtual ~HidTransport() = default;
    // Prepares the HID library; false when it cannot be used at all.
    virtual bool initialise() = 0;
    // The file name of the platform's HID library, for failure lines.
    virtual std::string libraryName() const = 0;
    // The present HID devices of one vendor, in enumeration order;
    // nullopt when the enumeration itself failed.
    virtual std::optional<std::vector<HidDeviceInfo>> enumerate(std::uint16_t vendorId) = 0;
    // Opens a device by path; on failure returns nullptr and fills *failure.
    virtual std::unique_ptr<HidHandle> open(const std::string& path, OpenFailure* failure) = 0;
    // Whether other programs reach the same devices, so that a program
    // working on an instrument holds its lock (device/instrument_lock.h).
    virtual bool sharedWithOtherPrograms() const { return true; }
};

}  // namespace limer
