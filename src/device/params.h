// The instrument's parameter table: the numbers the program uses, the
// blocks of packed texts and the program's factory defaults. How each is
// shown and entered is its setting's (pages/settings.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace limer {

enum ParamId : std::uint16_t {
    paramDeviceNumber = 0,
    paramTempCoeffA1 = 5,
    paramTempCoeffB1 = 6,
    paramTempCoeffC1 = 7,
    paramTempCoeffAlfa1 = 8,
    paramTempSlope = 9,
    paramTempOffset = 10,
    paramHumiCoeffA1 = 16,
    paramHumiCoeffB1 = 17,
    paramHumiCoeffC1 = 18,
    paramHumiCoeffAlfa1 = 19,
    paramHumiCoeffA2 = 20,
    paramHumiCoeffB2 = 21,
    paramHumiCoeffC2 = 22,
    paramHumiCoeffAlfa2 = 23,
    paramHumiSlope = 24,
    paramHumiOffset = 25,
    paramPressSlope = 26,
    paramPressOffset = 27,
    paramLogFlag = 28,
    paramLogInterval = 30,
    paramLogChannels = 31,
    paramLogMem = 34,
    paramTLimitMin = 35,
    paramTLimitMax = 36,
    paramRHLimitMin = 37,
    paramRHLimitMax = 38,
    paramLogDateTime = 40,
    paramWiFiInterval = 45,
    paramDeviceName = 46,  // 46..53
    paramNetName = 54,  // 54..61
    paramPassw = 62,  // 62..69
    paramIPAddr = 70,  // 70..73
    paramMask = 74,  // 74..77
    paramGateway = 78,  // 78..81
    paramPort = 82,
};

struct ParamInfo {
    std::uint16_t number;
    std::uint16_t count;  // parameters spanned (packed texts: 4 or 8)
    std::string_view identifier;  // "instrument constants" for 1..4, 11..15
    std::optional<std::int32_t> factoryDefault;
};

// Every parameter (or block of parameters) the program uses, by number.
std::span<const ParamInfo> ParameterMap();
const ParamInfo* FindParam(std::uint16_t number);  // also finds numbers inside a block

// The factory defaults table: entries for 0..27 and 35..38 only.
class FactoryDefaults {
public:
    void LoadFactoryDefaults();
    std::optional<std::int32_t> get(std::uint16_t param) const;

private:
    std::array<std::optional<std::int32_t>, paramPort + 1> table_{};  // every parameter up to the last
};

// The packed date-time the data logger save always writes: 30 Dec 2022 22:20:57.
inline constexpr std::int32_t kLogDateTimeValue = 1530750265;

}  // namespace limer
