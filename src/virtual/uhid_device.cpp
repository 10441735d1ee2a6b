/*
 * Translates between the kernel's uhid event structures and this program's own types. Each
 * outgoing request fills a zeroed uhid_event and writes the whole struct in one call. readEvent
 * reads one struct and copies into a UhidEvent only the fields its type uses. create sets created_
 * only after the kernel accepted the device, and the destructor relies on that flag to send
 * UHID_DESTROY before closing the descriptor.
 */
#include "virtual/uhid_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <linux/uhid.h>
#include <unistd.h>

namespace limer::virt {

namespace {

// uhid_event is several kilobytes, so it lives on the heap. Zeroing it matters because CopyText
// relies on the untouched tail bytes as string terminators, and unused fields must read as zero.
std::unique_ptr<uhid_event> Event(std::uint32_t type)
{
    auto ev = std::make_unique<uhid_event>();
    std::memset(ev.get(), 0, sizeof(uhid_event));
    ev->type = type;
    return ev;
}

// uhid takes exactly one event per write. A write interrupted by a signal is retried, and a short
// write counts as a failure with errno set to EIO, so callers can always report errno.
bool Send(int fd, const uhid_event& ev)
{
    for (;;) {
        const ssize_t n = ::write(fd, &ev, sizeof ev);
        if (n == static_cast<ssize_t>(sizeof ev))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n >= 0)
            errno = EIO;
        return false;
    }
}

template <std::size_t N>
void CopyText(std::uint8_t (&to)[N], const std::string& text)
{
    // The kernel reads these as strings: one byte is kept for the end.
    const std::size_t n = std::min(text.size(), N - 1);
    // Example: with the 64-byte uniq field, a 70-byte text is cut to 63 bytes, and byte 63 stays
    // zero from Event.
    std::memcpy(to, text.data(), n);
}

}  // namespace

UhidDevice::UhidDevice(int fd) : fd_(fd) {}

UhidDevice::~UhidDevice()
{
    if (created_)
        destroy();
    if (fd_ >= 0)
        ::close(fd_);
}

bool UhidDevice::create(const UhidIdentity& id)
{
    auto ev = Event(UHID_CREATE2);
    auto& req = ev->u.create2;
    CopyText(req.name, id.name);
    CopyText(req.phys, id.phys);
    CopyText(req.uniq, id.uniq);
    // A descriptor too big for the request's buffer is refused before anything is sent.
    if (id.descriptor.size() > sizeof req.rd_data) {
        errno = EINVAL;
        return false;
    }
    req.rd_size = static_cast<std::uint16_t>(id.descriptor.size());
    std::copy(id.descriptor.begin(), id.descriptor.end(), req.rd_data);
    req.bus = id.bus;
    req.vendor = id.vendor;
    req.product = id.product;
    req.version = id.version;
    if (!Send(fd_, *ev))
        return false;
    created_ = true;
    return true;
}

bool UhidDevice::destroy()
{
    // Cleared before sending, so the destructor does not repeat even a failed destroy.
    created_ = false;
    return Send(fd_, *Event(UHID_DESTROY));
}

bool UhidDevice::sendInput(std::span<const std::uint8_t> report)
{
    auto ev = Event(UHID_INPUT2);
    if (report.size() > sizeof ev->u.input2.data) {
        errno = EINVAL;
        return false;
    }
    ev->u.input2.size = static_cast<std::uint16_t>(report.size());
    std::copy(report.begin(), report.end(), ev->u.input2.data);
    return Send(fd_, *ev);
}

bool UhidDevice::answerGetReport(std::uint32_t requestId, std::uint16_t error)
{
    auto ev = Event(UHID_GET_REPORT_REPLY);
    ev->u.get_report_reply.id = requestId;
    ev->u.get_report_reply.err = error;
    return Send(fd_, *ev);
}

bool UhidDevice::answerSetReport(std::uint32_t requestId, std::uint16_t error)
{
    auto ev = Event(UHID_SET_REPORT_REPLY);
    ev->u.set_report_reply.id = requestId;
    ev->u.set_report_reply.err = error;
    return Send(fd_, *ev);
}

std::optional<UhidEvent> UhidDevice::readEvent()
{
    auto ev = Event(0);
    ssize_t n;
    do {
        n = ::read(fd_, ev.get(), sizeof(uhid_event));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return std::nullopt;
    // A read shorter than the type field cannot be interpreted, so it is reported as an I/O error.
    if (n < static_cast<ssize_t>(sizeof ev->type)) {
        errno = EIO;
        return std::nullopt;
    }
    UhidEvent out;
    switch (ev->type) {
    case UHID_START:
        out.type = UhidEvent::Type::Start;
        out.startFlags = ev->u.start.dev_flags;
        break;
    case UHID_STOP:
        out.type = UhidEvent::Type::Stop;
        break;
    case UHID_OPEN:
        out.type = UhidEvent::Type::Open;
        break;
    case UHID_CLOSE:
        out.type = UhidEvent::Type::Close;
        break;
    case UHID_OUTPUT: {
        out.type = UhidEvent::Type::Output;
        out.reportType = ev->u.output.rtype;
        // The size the kernel states is clamped to the buffer, so the copy never reads past the
        // event.
        const std::size_t size = std::min<std::size_t>(ev->u.output.size, sizeof ev->u.output.data);
        out.data.assign(ev->u.output.data, ev->u.output.data + size);
        break;
    }
    case UHID_GET_REPORT:
        out.type = UhidEvent::Type::GetReport;
        out.requestId = ev->u.get_report.id;
        out.reportType = ev->u.get_report.rtype;
        out.reportNumber = ev->u.get_report.rnum;
        break;
    case UHID_SET_REPORT: {
        out.type = UhidEvent::Type::SetReport;
        out.requestId = ev->u.set_report.id;
        out.reportType = ev->u.set_report.rtype;
        out.reportNumber = ev->u.set_report.rnum;
        const std::size_t size = std::min<std::size_t>(ev->u.set_report.size, sizeof ev->u.set_report.data);
        out.data.assign(ev->u.set_report.data, ev->u.set_report.data + size);
        break;
    }
    default:
        out.type = UhidEvent::Type::Other;
        break;
    }
    return out;
}

}  // namespace limer::virt
