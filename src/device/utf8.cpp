/*
 * Encodes one character as one to four UTF-8 bytes and decodes one back, refusing any byte
 * sequence that is not the shortest valid encoding of a scalar value.
 */
#include "device/utf8.h"

namespace limer {

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Above U+FFFF the character takes four bytes carrying 3+6+6+6 bits; for example U+1F600
        // gives F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8(char32_t c)
{
    std::string s;
    AppendUtf8(s, c);
    return s;
}

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // text[i] is read unchecked, so the caller must pass an i below text.size().
    const unsigned char lead = byte(i);
    char32_t c = 0;
    std::size_t len = 0;
    if (lead < 0x80) {
        c = lead;
        len = 1;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1Fu;
        len = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0Fu;
        len = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07u;
        len = 4;
    } else {
        return std::nullopt;
    }
    // A sequence cut short by the end of the text is refused, and i stays where it was.
    if (i + len > text.size())
        return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    // One character has one encoding: the shortest.
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // For example C0 80 decodes to 0, which is below the two-byte least of 0x80, so it is refused
    // as overlong.
    if (c < kLeast[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return std::nullopt;
    i += len;
    return c;
}

}  // namespace limer
