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

Discovery::Discovery(HidTransport& transport, DeviceLink& link, Locks locks)
    : transport_(transport), link_(link), takeLocks_(locks == Locks::Take && transport.sharedWithOtherPrograms())
{}

std::optional<InstrumentLock> Discovery::lock(const std::string& path, std::string* line)
{
    if (!takeLocks_)
        return InstrumentLock{};
    // This program's own lock of the same instrument would count as held;
    // the handle under it has failed, so nothing is said on it meanwhile.
    if (path == openPath_)
        lock_ = InstrumentLock{};
    std::string holder;
    auto taken = InstrumentLock::Take(path, &holder);
    if (!taken && line)
        *line = InstrumentBusyLine(holder);
    return taken;
}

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
        lock_ = InstrumentLock{};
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

    std::optional<std::string> failure;  // the line of the first instrument that could not be opened
    for (const HidDeviceInfo& d : *devices) {
        if (!IsOurProduct(d))
            continue;
        // The same instrument still present: keep the handle we hold.
        if (!(link_.hasHandle() && !link_.handleFailed() && d.path == openPath_)) {
            std::string busy;
            auto locked = lock(d.path, &busy);
            if (!locked) {
                if (!failure)
                    failure = busy;
                continue;
            }
            OpenFailure f;
            auto handle = transport_.open(d.path, &f);
            if (!handle) {
                if (!failure)
                    failure = OpenFailureLine(f);
                continue;
            }
            // The instrument held before is closed before its lock goes.
            link_.setHandle(std::move(handle));
            lock_ = std::move(*locked);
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
        if (*failure != lastOpenFailure_)
            result.log.push_back(*failure);
        lastOpenFailure_ = *failure;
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
        auto again = lock(d.path, nullptr);
        if (!again)
            return nullptr;
        auto handle = transport_.open(d.path, nullptr);
        if (handle) {
            lock_ = std::move(*again);
            openPath_ = d.path;
        }
        return handle;
    }
    return nullptr;
}

}  // namespace limer
