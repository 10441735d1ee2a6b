/*
 * Parses the --simulate value into SimulatedInstrument settings and plugs such settings into a
 * SimTransport. ParseSimulate splits the value at commas into instruments, and each instrument at
 * colons into a serial followed by fault options. It validates each piece and throws
 * std::invalid_argument on the first bad one. PlugSimulated turns one parsed entry into a
 * SimInstrument with matching options and adds it to the transport under a label built from the
 * given index. It also registers an open failure for no-access entries.
 */
#include "cli/simulation.h"

#include <charconv>
#include <chrono>
#include <optional>

#include "device/utf8.h"

namespace limer::cli {

namespace {

// Keeps empty pieces, so "a,,b" gives "a", "", "b" and an empty text gives one empty piece; the
// result is never empty, and the pieces view text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char at)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// DecodeUtf8 advances i past each code point; one undecodable sequence makes the whole result
// nullopt rather than a partial string.
std::optional<std::u32string> Decoded(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = DecodeUtf8(utf8, i);
        if (!c)
            return std::nullopt;
        out += *c;
    }
    return out;
}

}  // namespace

std::vector<SimulatedInstrument> ParseSimulate(std::string_view value)
{
    // An empty value yields one instrument with every default, not an empty list.
    if (value.empty())
        return {SimulatedInstrument{}};
    std::vector<SimulatedInstrument> instruments;
    for (std::string_view item : Split(value, ',')) {
        const auto parts = Split(item, ':');
        SimulatedInstrument wanted;
        // Split always returns at least one piece, so parts[0] exists; "18000001," fails here on
        // its empty second item.
        if (parts[0].empty())
            throw std::invalid_argument("--simulate: an empty serial number");
        wanted.serial = std::string(parts[0]);
        if (!Decoded(wanted.serial))
            throw std::invalid_argument("--simulate: a serial number that is not UTF-8");
        auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
        // A serial shorter than two characters fails too; "18000001" passes, while "X1" and "1"
        // are rejected.
        if (wanted.serial.size() < 2 || !hex(wanted.serial[0]) || !hex(wanted.serial[1]))
            throw std::invalid_argument(
                "--simulate: the serial number must begin with two hexadecimal digits (the series): " + wanted.serial);
        // Options apply in order, so a repeated latency or unplug-after overwrites the earlier
        // value, while flags simply stay set.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string_view fault = parts[i];
            constexpr std::string_view unplug = "unplug-after=";
            constexpr std::string_view latency = "latency=";
            if (fault == "no-access") {
                wanted.noAccess = true;
            } else if (fault == "ignore-writes") {
                wanted.ignoreWrites = true;
            } else if (fault.starts_with(unplug)) {
                const std::string_view number = fault.substr(unplug.size());
                const auto [end, ec] =
                    std::from_chars(number.data(), number.data() + number.size(), wanted.unplugAfter);
                // from_chars must consume the whole number: "unplug-after=40x" stops before the x
                // and is rejected, as are 0 and negative counts.
                if (ec != std::errc{} || end != number.data() + number.size() || wanted.unplugAfter <= 0)
                    throw std::invalid_argument("--simulate: unplug-after needs a number of reports above 0");
            } else if (fault.starts_with(latency)) {
                const std::string_view number = fault.substr(latency.size());
                int ms = -1;
                const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ms);
                // "latency=5" gives 5 ms; "latency=" fails on the error code, and 10001 fails on
                // the range.
                if (ec != std::errc{} || end != number.data() + number.size() || ms < 0 || ms > 10000)
                    throw std::invalid_argument("--simulate: latency needs milliseconds from 0 to 10000");
                wanted.latency = std::chrono::milliseconds(ms);
            } else {
                throw std::invalid_argument("--simulate: unknown option " + std::string(fault)
                                            + " (latency=MS, unplug-after=N, no-access, ignore-writes)");
            }
        }
        instruments.push_back(std::move(wanted));
    }
    return instruments;
}

std::string PlugSimulated(SimTransport& transport, const SimulatedInstrument& wanted, int index)
{
    SimInstrument::Options options;
    // ParseSimulate has already checked the serial as UTF-8, so the empty fallback only matters
    // for an entry not produced by it.
    options.serial = Decoded(wanted.serial).value_or(std::u32string{});
    options.latency = wanted.latency;
    // ignore-writes flips every bit of the default openGuard, so this instrument's guard value
    // differs from the default.
    if (wanted.ignoreWrites)
        options.openGuard = ~options.openGuard;
    auto instrument = std::make_shared<SimInstrument>(options);
    // Only a positive count is passed on; 0 sets no unplug.
    if (wanted.unplugAfter > 0)
        instrument->unplugAfter(wanted.unplugAfter);
    // Later calls key on the path that add returns, not on the "sim:N" label passed in.
    const std::string path = transport.add(instrument, "sim:" + std::to_string(index));
    if (wanted.noAccess)
        transport.setOpenFailure(path, OpenFailure{true, {}});
    return path;
}

}  // namespace limer::cli
