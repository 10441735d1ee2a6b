// Small text helpers of limerctl.
#pragma once

#include <optional>
#include <string>

namespace limer::cli {

// UTF-8 of a USB serial number string; "?" when it could not be read.
std::string SerialText(const std::optional<std::u32string>& serial);

}  // namespace limer::cli
