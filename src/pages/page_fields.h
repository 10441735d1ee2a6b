// The rows of each page, for fields.cpp; everyone else asks PageFields().
#pragma once

#include <span>

#include "pages/fields.h"

namespace limer::pages {

std::span<const Field> LoggerFields();
std::span<const Field> WiFiFields();
std::span<const Field> GeneralFields();
std::span<const Field> TemperatureFields();
std::span<const Field> HumidityFields();
std::span<const Field> PressureFields();

}  // namespace limer::pages
