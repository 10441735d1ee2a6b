/*
 * Packs a date and time into one signed 32-bit parameter. Each field is masked to its width,
 * shifted into place and OR-ed with the others.
 */
#include "device/packed_datetime.h"

namespace limer {

std::int32_t PackDateTime(int yearOfCentury, int month, int day, int hour, int minute, int second)
{
    // A value too large for its field is cut to its low bits; year 70 & 0x3F gives 6. Years from
    // 32 up set bit 31, and the result is negative.
    const std::uint32_t v =
        (static_cast<std::uint32_t>(yearOfCentury & 0x3F) << 26) | (static_cast<std::uint32_t>(month & 0x0F) << 22)
        | (static_cast<std::uint32_t>(day & 0x1F) << 17) | (static_cast<std::uint32_t>(hour & 0x1F) << 12)
        | (static_cast<std::uint32_t>(minute & 0x3F) << 6) | static_cast<std::uint32_t>(second & 0x3F);
    return static_cast<std::int32_t>(v);
}

}  // namespace limer
