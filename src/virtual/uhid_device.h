// One HID device made through the kernel's user-space HID driver (/dev/uhid):
// the kernel's HID core, hidraw and hidapi take it for a plugged-in device.
// Each device has its own open /dev/uhid; closing it unplugs the device.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace limer::virt {

struct UhidIdentity {
    std::string name;  // the product string
    std::string phys;  // where it is attached; sysfs shows it as HID_PHYS
    std::string uniq;  // the USB serial number string
    std::uint16_t bus = 0;  // BUS_USB for an instrument
    std::uint32_t vendor = 0;
    std::uint32_t product = 0;
    std::uint32_t version = 0;
    std::vector<std::uint8_t> descriptor;  // the HID report descriptor
};

// What the kernel hands the device.
struct UhidEvent {
    enum class Type { Start, Stop, Open, Close, Output, GetReport, SetReport, Other };
    Type type = Type::Other;
    std::uint64_t startFlags = 0;  // Start: UHID_DEV_NUMBERED_* as the kernel parsed the descriptor
    std::uint32_t requestId = 0;  // GetReport, SetReport: to be answered with it
    std::uint8_t reportType = 0;  // Output, GetReport, SetReport: UHID_*_REPORT
    std::uint8_t reportNumber = 0;  // GetReport, SetReport
    std::vector<std::uint8_t> data;  // Output, SetReport: the bytes as handed over
};

class UhidDevice {
public:
    // Takes over fd, an open /dev/uhid (or, in tests, one end of a
    // SOCK_SEQPACKET socket pair playing the kernel).
    explicit UhidDevice(int fd);
    ~UhidDevice();  // destroys the device if it stands, closes the fd
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    // Each returns false with errno set when the kernel refused.
    bool create(const UhidIdentity& identity);  // UHID_CREATE2: plugged in
    bool destroy();  // UHID_DESTROY: pulled out
    bool sendInput(std::span<const std::uint8_t> report);  // UHID_INPUT2
    bool answerGetReport(std::uint32_t requestId, std::uint16_t error);  // error: an errno value
    bool answerSetReport(std::uint32_t requestId, std::uint16_t error);
    // Reads one event, waiting for it; nullopt with errno set when the
    // read failed.
    std::optional<UhidEvent> readEvent();

    int fd() const { return fd_; }
    bool created() const { return created_; }

private:
    int fd_;
    bool created_ = false;
};

}  // namespace limer::virt
