/*
 * Keeps the parameter map as one static table, finds the row that covers a parameter number, and
 * fills the factory defaults table from the rows that carry a default. FindParam matches any
 * number inside a row's span, so a number in a packed-text block returns that block's row.
 * FactoryDefaults::get returns nullopt for every parameter until LoadFactoryDefaults has filled
 * table_.
 */
#include "device/params.h"

namespace limer {

namespace {
// The one identifier shared by the rows for parameters 1..4 and 11..15.
constexpr std::string_view kConst = "instrument constants";

// One row per parameter (or packed-text block): number, span, identifier,
// factory default.
const ParamInfo kMap[] = {
    {0, 1, "paramDeviceNumber", 0},
    {1, 1, kConst, 1},
    {2, 1, kConst, 1},
    {3, 1, kConst, -3965},
    {4, 1, kConst, 1},
    {5, 1, "paramTempCoeffA1", 0},
    {6, 1, "paramTempCoeffB1", -3},
    {7, 1, "paramTempCoeffC1", 3000},
    {8, 1, "paramTempCoeffAlfa1", 2},
    {9, 1, "paramTempSlope", 995},
    {10, 1, "paramTempOffset", 5000},
    {11, 1, kConst, -20468},
    {12, 1, kConst, 367},
    {13, 1, kConst, -159},
    {14, 1, kConst, 1000},
    {15, 1, kConst, 8},
    {16, 1, "paramHumiCoeffA1", -150},
    {17, 1, "paramHumiCoeffB1", 50},
    {18, 1, "paramHumiCoeffC1", 1700},
    {19, 1, "paramHumiCoeffAlfa1", 2},
    {20, 1, "paramHumiCoeffA2", 90},
    {21, 1, "paramHumiCoeffB2", -10},
    {22, 1, "paramHumiCoeffC2", 7000},
    {23, 1, "paramHumiCoeffAlfa2", 2},
    {24, 1, "paramHumiSlope", 100},
    {25, 1, "paramHumiOffset", 0},
    {26, 1, "paramPressSlope", 100},
    {27, 1, "paramPressOffset", 0},
    {28, 1, "paramLogFlag", std::nullopt},
    {30, 1, "paramLogInterval", std::nullopt},
    {31, 1, "paramLogChannels", std::nullopt},
    {34, 1, "paramLogMem", std::nullopt},
    {35, 1, "paramTLimitMin", -300},
    {36, 1, "paramTLimitMax", 600},
    {37, 1, "paramRHLimitMin", 0},
    {38, 1, "paramRHLimitMax", 1000},
    {40, 1, "paramLogDateTime", std::nullopt},
    {45, 1, "paramWiFiInterval", std::nullopt},
    {46, 8, "paramDeviceName", std::nullopt},
    {54, 8, "paramNetName", std::nullopt},
    {62, 8, "paramPassw", std::nullopt},
    {70, 4, "paramIPAddr", std::nullopt},
    {74, 4, "paramMask", std::nullopt},
    {78, 4, "paramGateway", std::nullopt},
    {82, 1, "paramPort", std::nullopt},
};
}  // namespace

std::span<const ParamInfo> ParameterMap() { return kMap; }

const ParamInfo* FindParam(std::uint16_t number)
{
    // Rows are scanned in order, and each row covers number up to number + count - 1. For example,
    // 50 falls in 46 <= 50 < 54 and returns the paramDeviceName row. 29 and 83 fall in no row and
    // give nullptr.
    for (const ParamInfo& p : kMap)
        if (number >= p.number && number < p.number + p.count)
            return &p;
    return nullptr;
}

void FactoryDefaults::LoadFactoryDefaults()
{
    // Starts from all-empty, so numbers with no row (29, 32) and rows without a default (28, 30,
    // 31, 34, 40..82) read back as nullopt.
    table_.fill(std::nullopt);
    // A default is stored only at a row's first number. Every row with a default spans one
    // parameter, and every number is at most 82, which fits the 83 entries.
    for (const ParamInfo& p : kMap)
        if (p.factoryDefault)
            table_[p.number] = p.factoryDefault;
}

std::optional<std::int32_t> FactoryDefaults::get(std::uint16_t param) const
{
    // Numbers above paramPort give nullopt instead of indexing past the array.
    return param < table_.size() ? table_[param] : std::nullopt;
}

}  // namespace limer
