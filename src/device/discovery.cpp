#include "device/discovery.h"

#include "device/series.h"

namespace limer {

bool IsOurProduct(const HidDeviceInfo& d)
{
    return d.vendorId == kVendorId && (d.productId == kProductIdA || d.productId == kProductIdB);
}

std::optional<std::vector<InstrumentEntry>> ListInstruments(HidTransport& transport)
{
    const auto devices = transport.enumerate(kVendorId);
    if (!devices)
        return std::nullopt;
    std::vector<InstrumentEntry> out;
    for (const HidDeviceInfo& d : *devices) {
        if (!IsOurProduct(d))
            continue;
        out.push_back({d.path, d.productId, d.serialNumber,
                       d.serialNumber ? SeriesFromSerial(*d.serialNumber) : std::uint16_t{0}});
    }
    return out;
}

std::string OpenFailureReason(const OpenFailure& f)
{
    if (f.accessDenied)
        return "нет доступа к устройству";
    return f.reason.empty() ? std::string("неизвестная ошибка") : f.reason;
}

std::string OpenFailureLine(const OpenFailure& f)
{
    return "Прибор ЛИМЕР подключен, но открыть его не удалось: " + OpenFailureReason(f);
}

std::string FoundLine(std::uint16_t series)
{
    return "Обнаружен подключенный прибор ЛИМЕР " + std::to_string(series) + "-й серии";
}

std::vector<std::string> HidLibraryFailureLines(const HidTransport& transport)
{
    return {"Failed to load " + transport.libraryName(), "Couldn't find one or more HID entry points"};
}

Discovery::Discovery(HidTransport& transport, DeviceLink& link) : transport_(transport), link_(link) {}

std::vector<std::string> Discovery::LoadHidLibrary()
{
    libraryLoaded_ = transport_.initialise();
    if (libraryLoaded_)
        return {};
    return HidLibraryFailureLines(transport_);
}

DiscoveryResult Discovery::FindDevice()
{
    DiscoveryResult result;
    auto lost = [&]() {
        link_.closeHandle();
        openPath_.clear();
    };
    if (!libraryLoaded_) {
        lost();
        return result;
    }

    const auto devices = transport_.enumerate(kVendorId);
    if (!devices) {
        result.log.push_back(kEnumerationFailedMessage);
        lost();
        lastOpenFailure_.clear();
        return result;
    }

    std::optional<OpenFailure> failure;
    for (const HidDeviceInfo& d : *devices) {
        if (!IsOurProduct(d))
            continue;
        // The same instrument still present: keep the handle we hold.
        if (!(link_.hasHandle() && !link_.handleFailed() && d.path == openPath_)) {
            OpenFailure f;
            auto handle = transport_.open(d.path, &f);
            if (!handle) {
                if (!failure)
                    failure = f;
                continue;
            }
            link_.setHandle(std::move(handle));
            link_.setReopener(
                [this, product = d.productId, serial = d.serialNumber] { return reopen(product, serial); });
            openPath_ = d.path;
        }
        if (d.serialNumber)
            deviceSeries_ = SeriesFromSerial(*d.serialNumber);
        lastOpenFailure_.clear();
        result.found = true;
        result.series = deviceSeries_;
        return result;
    }

    lost();
    if (failure) {
        const std::string line = OpenFailureLine(*failure);
        if (line != lastOpenFailure_)
            result.log.push_back(line);
        lastOpenFailure_ = line;
    } else {
        lastOpenFailure_.clear();
    }
    result.series = deviceSeries_;
    return result;
}

std::unique_ptr<HidHandle> Discovery::reopen(std::uint16_t productId, const std::optional<std::u32string>& serial)
{
    // The instrument plugged back may stand at another path: the kernel
    // keeps a hidraw node's number while a handle to the device that had it
    // is open, as the dead handle about to be replaced is.
    const auto devices = transport_.enumerate(kVendorId);
    if (!devices)
        return nullptr;
    for (const HidDeviceInfo& d : *devices) {
        if (!IsOurProduct(d) || d.productId != productId || d.serialNumber != serial)
            continue;
        auto handle = transport_.open(d.path, nullptr);
        if (handle)
            openPath_ = d.path;
        return handle;
    }
    return nullptr;
}

}  // namespace limer
