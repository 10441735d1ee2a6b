// Date and time packed into one parameter: year of the century in bits
// 31..26, month 25..22, day 21..17, hour 16..12, minute 11..6, second 5..0.
#pragma once

#include <cstdint>

namespace limer {

std::int32_t PackDateTime(int yearOfCentury, int month, int day, int hour, int minute, int second);

}  // namespace limer
