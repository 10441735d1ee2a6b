#include "cli/simulation.h"

#include <charconv>
#include <chrono>
#include <optional>

#include "device/utf8.h"

namespace limer::cli {

namespace {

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
    if (value.empty())
        return {SimulatedInstrument{}};
    std::vector<SimulatedInstrument> instruments;
    for (std::string_view item : Split(value, ',')) {
        const auto parts = Split(item, ':');
        SimulatedInstrument wanted;
        if (parts[0].empty())
            throw std::invalid_argument("--simulate: an empty serial number");
        wanted.serial = std::string(parts[0]);
        if (!Decoded(wanted.serial))
            throw std::invalid_argument("--simulate: a serial number that is not UTF-8");
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string_view fault = parts[i];
            constexpr std::string_view unplug = "unplug-after=";
            if (fault == "no-access") {
                wanted.noAccess = true;
            } else if (fault == "ignore-writes") {
                wanted.ignoreWrites = true;
            } else if (fault.starts_with(unplug)) {
                const std::string_view number = fault.substr(unplug.size());
                const auto [end, ec] =
                    std::from_chars(number.data(), number.data() + number.size(), wanted.unplugAfter);
                if (ec != std::errc{} || end != number.data() + number.size() || wanted.unplugAfter <= 0)
                    throw std::invalid_argument("--simulate: unplug-after needs a number of reports above 0");
            } else {
                throw std::invalid_argument("--simulate: unknown fault " + std::string(fault)
                                            + " (unplug-after=N, no-access, ignore-writes)");
            }
        }
        instruments.push_back(std::move(wanted));
    }
    return instruments;
}

std::string PlugSimulated(SimTransport& transport, const SimulatedInstrument& wanted, int index)
{
    SimInstrument::Options options;
    options.serial = Decoded(wanted.serial).value_or(std::u32string{});
    if (wanted.ignoreWrites)
        options.openGuard = ~options.openGuard;
    auto instrument = std::make_shared<SimInstrument>(options);
    if (wanted.unplugAfter > 0)
        instrument->unplugAfter(wanted.unplugAfter);
    const std::string path = transport.add(instrument, "sim:" + std::to_string(index));
    if (wanted.noAccess)
        transport.setOpenFailure(path, OpenFailure{true, {}});
    return path;
}

}  // namespace limer::cli
