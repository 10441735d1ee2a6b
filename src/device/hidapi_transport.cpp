#include "device/hidapi_transport.h"

#include <cerrno>
#include <cstring>

#include <hidapi.h>

#include "device/utf8.h"

namespace limer {

namespace {
class HidapiHandle : public HidHandle {
public:
    explicit HidapiHandle(hid_device* device) : device_(device) {}
    ~HidapiHandle() override { hid_close(device_); }
    HidapiHandle(const HidapiHandle&) = delete;
    HidapiHandle& operator=(const HidapiHandle&) = delete;

    int write(std::span<const std::uint8_t> data) override { return hid_write(device_, data.data(), data.size()); }
    int read(std::span<std::uint8_t> data, int timeoutMs) override
    {
        return hid_read_timeout(device_, data.data(), data.size(), timeoutMs);
    }

private:
    hid_device* device_;
};

std::u32string Widen(const wchar_t* s)
{
    std::u32string out;
#if defined(_WIN32)
    // UTF-16 on Windows: a pair of surrogates is one character.
    for (; *s; ++s) {
        const auto unit = static_cast<char32_t>(static_cast<std::uint16_t>(*s));
        const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(s[1]));
        if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            out += 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
            ++s;
        } else {
            out += unit;
        }
    }
#else
    for (; *s; ++s)
        out += static_cast<char32_t>(*s);  // UTF-32 on Linux and macOS
#endif
    return out;
}

std::string Utf8Text(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}
}  // namespace

HidapiTransport::~HidapiTransport()
{
    if (initialised_)
        hid_exit();
}

bool HidapiTransport::initialise()
{
    initialised_ = hid_init() == 0;
    return initialised_;
}

std::string HidapiTransport::libraryName() const
{
#if defined(_WIN32)
    // hidapi is linked in; what hid_init loads is the system's HID library.
    return "hid.dll";
#elif defined(__APPLE__)
    return "libhidapi.dylib";
#else
    return "libhidapi-hidraw.so.0";
#endif
}

std::optional<std::vector<HidDeviceInfo>> HidapiTransport::enumerate(std::uint16_t vendorId)
{
    if (!initialised_)
        return std::nullopt;
    // hidapi 0.13 cannot tell an empty list from a failed enumeration; both
    // come back as no devices.
    hid_device_info* list = hid_enumerate(vendorId, 0);
    std::vector<HidDeviceInfo> out;
    for (hid_device_info* d = list; d; d = d->next) {
        HidDeviceInfo info;
        info.path = d->path ? d->path : "";
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        if (d->serial_number)
            info.serialNumber = Widen(d->serial_number);
        out.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    return out;
}

std::unique_ptr<HidHandle> HidapiTransport::open(const std::string& path, OpenFailure* failure)
{
    errno = 0;
    hid_device* device = hid_open_path(path.c_str());
    [[maybe_unused]] const int err = errno;  // the Windows backend leaves errno alone
    if (device)
        return std::make_unique<HidapiHandle>(device);
    if (failure) {
#if defined(_WIN32)
        // The Windows backend keeps the system's error in its own text:
        // "open_device: (0x00000005) Access is denied." (5: ERROR_ACCESS_DENIED).
        failure->reason = libraryError();
        failure->accessDenied = failure->reason.find("(0x00000005)") != std::string::npos;
#else
        failure->accessDenied = err == EACCES || err == EPERM;
        failure->reason = err ? std::strerror(err) : "hid_open_path failed";
#endif
    }
    return nullptr;
}

std::string HidapiTransport::libraryError() const
{
    const wchar_t* text = hid_error(nullptr);
    return text ? Utf8Text(Widen(text)) : std::string();
}

}  // namespace limer
