#include "device/series.h"

namespace limer {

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

}  // namespace limer
