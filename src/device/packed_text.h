// Texts packed four bytes to a parameter in Windows-1251, the first byte of
// each four in bits 31..24. Texts are UTF-8 on the program's side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace limer {

inline constexpr std::size_t kNameBlockBytes = 32;
inline constexpr std::size_t kAddressBlockBytes = 16;

// UTF-8 to Windows-1251; nullopt when a character has no Windows-1251 byte
// (or the UTF-8 is broken).
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view cp1251);

// The parameter values of a block of blockBytes bytes (blockBytes / 4 values);
// nullopt when the text does not encode or is longer than the block.
std::optional<std::vector<std::int32_t>> PackText(std::string_view utf8, std::size_t blockBytes);
// The text of a block: its bytes up to the first zero byte.
std::string UnpackText(const std::vector<std::int32_t>& values);

}  // namespace limer
