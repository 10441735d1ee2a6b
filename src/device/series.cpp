#include "device/series.h"

namespace limer {

namespace {

struct SeriesAbility {
    Ability ability;
    std::uint16_t fromSeries;  // the first series that has it; every later one has it too
};

constexpr SeriesAbility kAbilities[] = {
    {Ability::WiFi, 24},
    {Ability::CriticalLevels, 24},
};

}  // namespace

int HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return c;  // lower-case letters and everything else keep their code
}

std::uint16_t SeriesFromSerial(const std::u32string& serial)
{
    auto narrow = [&](std::size_t i) -> unsigned char {
        if (i >= serial.size())
            return 0;
        const char32_t c = serial[i];
        return c > 255 ? static_cast<unsigned char>('?') : static_cast<unsigned char>(c);
    };
    const int value = (HexDigitValue(narrow(0)) << 4) | HexDigitValue(narrow(1));
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

bool HasAbility(std::uint16_t series, Ability ability)
{
    if (ability == Ability::None)
        return true;
    for (const SeriesAbility& a : kAbilities)
        if (a.ability == ability)
            return series >= a.fromSeries;
    return false;
}

}  // namespace limer
