// UTF-8, the program's own text encoding: one encoder and one strict decoder
// for every place that turns characters into bytes or back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace limer {

// Appends the UTF-8 bytes of one character (U+0000..U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
std::string Utf8(char32_t c);

// Decodes the character at text[i] and moves i past it. nullopt for bytes
// that are not UTF-8: a stray or missing continuation byte, an overlong form,
// a surrogate, a value past U+10FFFF. Malformed input is never read as some
// other character.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i);

}  // namespace limer
