/*
 * Converts text between UTF-8 and Windows-1251 through one table of the code page's upper 128
 * bytes. PackText converts the text, checks it and packs the bytes four to each 32-bit value,
 * first byte highest, for a block of parameters. UnpackText takes the bytes up to the first zero
 * and converts them back to UTF-8.
 */
#include "device/packed_text.h"

#include <array>

#include "device/utf8.h"

namespace limer {

namespace {
// Windows-1251 bytes 0x80..0xFF as Unicode; 0 where the code page has no character.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

}  // namespace

std::optional<std::string> Utf8ToCp1251(std::string_view utf8)
{
    std::string out;
    // DecodeUtf8 moves i past each character it decodes; one malformed sequence makes the whole
    // text unconvertible.
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> decoded = DecodeUtf8(utf8, i);
        if (!decoded)
            return std::nullopt;
        const char32_t c = *decoded;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        bool found = false;
        // A character above ASCII is found by a linear search of the table, and its index k gives
        // the byte 0x80 + k.
        for (std::size_t k = 0; k < kHigh.size(); ++k) {
            if (kHigh[k] != 0 && kHigh[k] == c) {
                out += static_cast<char>(0x80 + k);
                found = true;
                break;
            }
        }
        // A single character outside the code page fails the whole conversion; it is not replaced.
        if (!found)
            return std::nullopt;
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251)
{
    std::string out;
    for (char ch : cp1251) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes below 0x80 pass through unchanged as ASCII.
        if (b < 0x80)
            out += static_cast<char>(b);
        else if (kHigh[b - 0x80] != 0)
            AppendUtf8(out, kHigh[b - 0x80]);
        else
            AppendUtf8(out, 0xFFFD);  // 0x98 has no character in the code page
    }
    return out;
}

std::optional<std::vector<std::int32_t>> PackText(std::string_view utf8, std::size_t blockBytes)
{
    const std::optional<std::string> bytes = Utf8ToCp1251(utf8);
    // The limit counts code-page bytes, one per character: a 16-byte block holds 16 Cyrillic
    // letters, though their UTF-8 form takes 32 bytes.
    if (!bytes || bytes->size() > blockBytes)
        return std::nullopt;
    // A zero byte would end the text early and other control characters
    // have no place in a name the instrument shows.
    for (const char ch : *bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F)
            return std::nullopt;
    }
    // The values start at zero, so the bytes after a shorter text are zero and mark its end for
    // UnpackText.
    std::vector<std::int32_t> values(blockBytes / 4, 0);
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        const auto b = static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[i]));
        auto& v = values[i / 4];
        // Byte i goes into value i / 4 at shift 8 * (3 - i % 4), so "AB" gives 0x41420000 in the
        // first value.
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) | (b << (8 * (3 - i % 4))));
    }
    return values;
}

std::string UnpackText(const std::vector<std::int32_t>& values)
{
    std::string bytes;
    for (std::int32_t value : values) {
        const auto v = static_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char b = static_cast<char>((v >> shift) & 0xFF);
            // The first zero byte ends the text; a text that fills the whole block has no zero and
            // ends with the last value.
            if (b == 0)
                return Cp1251ToUtf8(bytes);
            bytes += b;
        }
    }
    return Cp1251ToUtf8(bytes);
}

}  // namespace limer
