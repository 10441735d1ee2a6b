#include "cli/simulation.h"

#include <charconv>
#include <optional>
#include <chrono>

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

std::vector<SimulatedSpec> ParseSimulate(std::string_view value)
{
    if (value.empty())
        return {SimulatedSpec{}};
    std::vector<SimulatedSpec> specs;
    for (std::string_view item : Split(value, ',')) {
        const auto parts = Split(item, ':');
        SimulatedSpec spec;
        if (parts[0].empty())
            throw std::invalid_argument("--simulate: an empty serial number");
        spec.serial = std::string(parts[0]);
        if (!Decoded(spec.serial))
            throw std::invalid_argument("--simulate: a serial number that is not UTF-8");
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::string_view fault = parts[i];
            constexpr std::string_view unplug = "unplug-after=";
            if (fault == "no-access") {
                spec.noAccess = true;
            } else if (fault == "ignore-writes") {
                spec.ignoreWrites = true;
            } else if (fault.starts_with(unplug)) {
                const std::string_view number = fault.substr(unplug.size());
                const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), spec.unplugAfter);
                if (ec != std::errc{} || end != number.data() + number.size() || spec.unplugAfter <= 0)
                    throw std::invalid_argument("--simulate: unplug-after needs a number of reports above 0");
            } else {
                throw std::invalid_argument("--simulate: unknown fault " + std::string(fault)
                                            + " (unplug-after=N, no-access, ignore-writes)");
            }
        }
        specs.push_back(std::move(spec));
    }
    return specs;
}

std::string PlugSimulated(SimTransport& transport, const SimulatedSpec& spec, int index)
{
    SimInstrument::Options options;
    options.serial = Decoded(spec.serial).value_or(std::u32string{});
    if (spec.ignoreWrites)
        options.openGuard = ~options.openGuard;
    auto instrument = std::make_shared<SimInstrument>(options);
    if (spec.unplugAfter > 0)
        instrument->unplugAfter(spec.unplugAfter);
    const std::string path = transport.add(instrument, "sim:" + std::to_string(index));
    if (spec.noAccess)
        transport.setOpenFailure(path, OpenFailure{true, {}});
    return path;
}

}  // namespace limer::cli
