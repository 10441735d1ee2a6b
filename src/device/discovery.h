// Discovery of the instrument among the present HID devices. Keeps the open
// handle in the link while the same instrument stays present, closes it as
// soon as the instrument is gone and opens anew when it comes back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/instrument_lock.h"
#include "device/link.h"
#include "device/transport.h"

namespace limer {

// One of our instruments among the present HID devices.
struct InstrumentEntry {
    std::string path;
    std::uint16_t productId = 0;
    std::optional<std::u32string> serialNumber;  // nullopt: could not be read
    std::uint16_t series = 0;  // from the serial number; 0 without one
};

bool IsOurProduct(const HidDeviceInfo& device);
// Our instruments in enumeration order; nullopt when the enumeration failed.
std::optional<std::vector<InstrumentEntry>> ListInstruments(HidTransport& transport);
// Why an instrument could not be opened: "нет доступа к устройству" or the
// system's words.
std::string OpenFailureReason(const OpenFailure& failure);
// The line logged when an instrument is present but cannot be opened.
std::string OpenFailureLine(const OpenFailure& failure);
// The lines logged when the HID library cannot be used.
std::vector<std::string> HidLibraryFailureLines(const HidTransport& transport);
// The lines logged when an instrument is found and when none is present.
std::string FoundLine(std::uint16_t series);
inline constexpr const char* kAbsentMessage = "Подключенных приборов ЛИМЕР не обнаружено";
inline constexpr const char* kEnumerationFailedMessage = "Failed to open handle to HID device set";

struct DiscoveryResult {
    bool found = false;
    std::uint16_t series = 0;
    std::vector<std::string> log;  // lines to log, in order
};

class Discovery {
public:
    // Take: an instrument is opened only with its lock (instrument_lock.h),
    // held for as long as it stays open, so no other program's reports
    // interleave with this one's; one that another program holds is left
    // alone and said once. Simulated instruments take no lock.
    enum class Locks { None, Take };
    Discovery(HidTransport& transport, DeviceLink& link, Locks locks = Locks::None);

    // Initialises the HID library; returns the lines to log when it fails.
    std::vector<std::string> LoadHidLibrary();
    bool libraryLoaded() const { return libraryLoaded_; }

    DiscoveryResult FindDevice();
    std::uint16_t deviceSeries() const { return deviceSeries_; }

private:
    // Opens the same instrument (product and serial number) anew, wherever
    // it stands now; for a handle found dead at the start of an operation.
    std::unique_ptr<HidHandle> reopen(std::uint16_t productId, const std::optional<std::u32string>& serial);
    // The lock of the instrument at path (one that holds nothing when locks
    // are not taken); nullopt when another program holds it, *line saying so.
    std::optional<InstrumentLock> lock(const std::string& path, std::string* line);

    HidTransport& transport_;
    DeviceLink& link_;
    bool takeLocks_;
    InstrumentLock lock_;  // of the instrument held open
    bool libraryLoaded_ = false;
    std::string openPath_;  // path of the handle held in the link
    std::string lastOpenFailure_;  // the open-failure line last logged
    std::uint16_t deviceSeries_ = 0;
};

}  // namespace limer
