#include "device/params.h"

namespace limer {

namespace {
using K = ParamKind;
constexpr std::string_view kConst = "instrument constants";

// One row per parameter (or packed-text block): number, span, identifier,
// kind, scale exponent, factory default.
const ParamInfo kMap[] = {
    {0, 1, "paramDeviceNumber", K::Integer, 0, 0},
    {1, 1, kConst, K::Integer, 0, 1},
    {2, 1, kConst, K::Integer, 0, 1},
    {3, 1, kConst, K::Integer, 0, -3965},
    {4, 1, kConst, K::Integer, 0, 1},
    {5, 1, "paramTempCoeffA1", K::ScaledDecimal, 2, 0},
    {6, 1, "paramTempCoeffB1", K::ScaledDecimal, 4, -3},
    {7, 1, "paramTempCoeffC1", K::ScaledDecimal, 2, 3000},
    {8, 1, "paramTempCoeffAlfa1", K::Integer, 0, 2},
    {9, 1, "paramTempSlope", K::ScaledDecimal, 3, 995},
    {10, 1, "paramTempOffset", K::ScaledDecimal, 5, 5000},
    {11, 1, kConst, K::Integer, 0, -20468},
    {12, 1, kConst, K::Integer, 0, 367},
    {13, 1, kConst, K::Integer, 0, -159},
    {14, 1, kConst, K::Integer, 0, 1000},
    {15, 1, kConst, K::Integer, 0, 8},
    {16, 1, "paramHumiCoeffA1", K::ScaledDecimal, 2, -150},
    {17, 1, "paramHumiCoeffB1", K::ScaledDecimal, 4, 50},
    {18, 1, "paramHumiCoeffC1", K::ScaledDecimal, 2, 1700},
    {19, 1, "paramHumiCoeffAlfa1", K::Integer, 0, 2},
    {20, 1, "paramHumiCoeffA2", K::ScaledDecimal, 2, 90},
    {21, 1, "paramHumiCoeffB2", K::ScaledDecimal, 4, -10},
    {22, 1, "paramHumiCoeffC2", K::ScaledDecimal, 2, 7000},
    {23, 1, "paramHumiCoeffAlfa2", K::Integer, 0, 2},
    {24, 1, "paramHumiSlope", K::ScaledDecimal, 2, 100},
    {25, 1, "paramHumiOffset", K::ScaledDecimal, 4, 0},
    {26, 1, "paramPressSlope", K::ScaledDecimal, 2, 100},
    {27, 1, "paramPressOffset", K::ScaledDecimal, 3, 0},
    {28, 1, "paramLogFlag", K::Integer, 0, std::nullopt},
    {30, 1, "paramLogInterval", K::Code, 0, std::nullopt},
    {31, 1, "paramLogChannels", K::BitSet, 0, std::nullopt},
    {34, 1, "paramLogMem", K::Integer, 0, std::nullopt},
    {35, 1, "paramTLimitMin", K::ScaledDecimal, 1, -300},
    {36, 1, "paramTLimitMax", K::ScaledDecimal, 1, 600},
    {37, 1, "paramRHLimitMin", K::ScaledDecimal, 1, 0},
    {38, 1, "paramRHLimitMax", K::ScaledDecimal, 1, 1000},
    {40, 1, "paramLogDateTime", K::PackedDateTime, 0, std::nullopt},
    {45, 1, "paramWiFiInterval", K::Code, 0, std::nullopt},
    {46, 8, "paramDeviceName", K::PackedText, 0, std::nullopt},
    {54, 8, "paramNetName", K::PackedText, 0, std::nullopt},
    {62, 8, "paramPassw", K::PackedText, 0, std::nullopt},
    {70, 4, "paramIPAddr", K::PackedText, 0, std::nullopt},
    {74, 4, "paramMask", K::PackedText, 0, std::nullopt},
    {78, 4, "paramGateway", K::PackedText, 0, std::nullopt},
    {82, 1, "paramPort", K::Integer, 0, std::nullopt},
};
}  // namespace

std::span<const ParamInfo> ParameterMap() { return kMap; }

const ParamInfo* FindParam(std::uint16_t number)
{
    for (const ParamInfo& p : kMap)
        if (number >= p.number && number < p.number + p.count)
            return &p;
    return nullptr;
}

void FactoryDefaults::LoadFactoryDefaults()
{
    table_.fill(std::nullopt);
    for (const ParamInfo& p : kMap)
        if (p.factoryDefault)
            table_[p.number] = p.factoryDefault;
}

std::optional<std::int32_t> FactoryDefaults::get(std::uint16_t param) const
{
    return param < table_.size() ? table_[param] : std::nullopt;
}

}  // namespace limer
