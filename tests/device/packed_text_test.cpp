#include <gtest/gtest.h>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define LIMER_HAVE_ICONV 1
#endif

#include "device/packed_text.h"

namespace limer {
namespace {

std::int32_t Be(char a, char b, char c, char d)
{
    auto u = [](char ch) { return static_cast<std::uint32_t>(static_cast<unsigned char>(ch)); };
    return static_cast<std::int32_t>(u(a) << 24 | u(b) << 16 | u(c) << 8 | u(d));
}

TEST(PackedText, FirstByteOfEachFourInTheTopBits)
{
    const auto box = PackText("box", kNameBlockBytes);
    ASSERT_TRUE(box);
    std::vector<std::int32_t> expected(8, 0);
    expected[0] = Be('b', 'o', 'x', 0);
    EXPECT_EQ(*box, expected);

    const auto ip = PackText("192.168.1.101", kAddressBlockBytes);
    ASSERT_TRUE(ip);
    EXPECT_EQ(*ip, (std::vector<std::int32_t>{Be('1', '9', '2', '.'), Be('1', '6', '8', '.'), Be('1', '.', '1', '0'),
                                              Be('1', 0, 0, 0)}));
}

TEST(PackedText, FullBlockHasNoZeroAndRoundTrips)
{
    const std::string name32(32, 'n');
    const auto full = PackText(name32, kNameBlockBytes);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->back(), Be('n', 'n', 'n', 'n'));
    EXPECT_EQ(UnpackText(*full), name32);

    const auto shorter = PackText(std::string(31, 'n'), kNameBlockBytes);
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->back() & 0xFF, 0);
}

TEST(PackedText, CyrillicTravelsAsWindows1251)
{
    const auto packed = PackText("Сеть", kNameBlockBytes);
    ASSERT_TRUE(packed);
    EXPECT_EQ((*packed)[0], Be('\xD1', '\xE5', '\xF2', '\xFC'));
    EXPECT_EQ(UnpackText(*packed), "Сеть");
}

TEST(PackedText, RefusesWhatDoesNotFit)
{
    EXPECT_FALSE(PackText(std::string(33, 'x'), kNameBlockBytes));
    EXPECT_FALSE(PackText(std::string(17, '1'), kAddressBlockBytes));
    EXPECT_FALSE(PackText("日本", kNameBlockBytes));  // no Windows-1251 byte
}

TEST(PackedText, RefusesControlCharacters)
{
    for (const std::string& text : {std::string("\0", 1), std::string("ab\0c", 4), std::string("a\tb"),
                                    std::string("\x1f"), std::string("x\x7f")})
        EXPECT_FALSE(PackText(text, kNameBlockBytes)) << text.size();
    EXPECT_TRUE(PackText(" ~\xc2\xa0", kNameBlockBytes));  // blank, tilde and no-break space are characters
}

// Malformed UTF-8 is refused, never read as some other character.
TEST(PackedText, RefusesMalformedUtf8)
{
    const char* cases[] = {
        "\xC0\xB6",  // overlong '6'
        "\xC1\xBF",  // overlong DEL
        "\xE0\x80\xAF",  // overlong '/'
        "\xF0\x80\x80\xAF",  // overlong '/'
        "\xED\xA0\x80",  // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xD0",  // cut short
        "\x80",  // a lone continuation byte
    };
    for (const char* text : cases) {
        EXPECT_FALSE(Utf8ToCp1251(text)) << text;
        EXPECT_FALSE(PackText(text, kNameBlockBytes));
    }
    EXPECT_EQ(Utf8ToCp1251("\xD0\x81"), std::string("\xA8"));  // Ё, the shortest form, still passes
}

TEST(PackedText, CountsBytesOfTheCodePageNotOfUtf8)
{
    // 32 Cyrillic letters are 64 bytes of UTF-8 but 32 bytes of Windows-1251.
    std::string name;
    for (int i = 0; i < 32; ++i)
        name += "Ж";
    const auto packed = PackText(name, kNameBlockBytes);
    ASSERT_TRUE(packed);
    EXPECT_EQ(UnpackText(*packed), name);
}

TEST(PackedText, UnpackStopsAtFirstZero)
{
    EXPECT_EQ(UnpackText({Be('a', 'b', 0, 'c'), Be('d', 'e', 'f', 'g')}), "ab");
    EXPECT_EQ(UnpackText({0, Be('d', 'e', 'f', 'g')}), "");
}

#ifdef LIMER_HAVE_ICONV
// Every byte of the code page, against the system's own table: the same
// character each way, and back to the same byte. 0x98 has no character.
TEST(Windows1251, EveryByteAgreesWithTheSystemAndRoundTrips)
{
    const iconv_t toUtf8 = iconv_open("UTF-8", "CP1251");
    ASSERT_NE(toUtf8, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        char in = static_cast<char>(b);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        iconv(toUtf8, nullptr, nullptr, nullptr, nullptr);
        const bool known = iconv(toUtf8, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
        const std::string byte(1, in);
        const std::string mine = Cp1251ToUtf8(byte);
        if (!known) {
            EXPECT_EQ(b, 0x98);
            EXPECT_EQ(mine, "\xEF\xBF\xBD");  // shown as the replacement character
            EXPECT_FALSE(Utf8ToCp1251(mine));
            continue;
        }
        EXPECT_EQ(mine, std::string(out, outPtr));
        EXPECT_EQ(Utf8ToCp1251(mine), byte);
    }
    iconv_close(toUtf8);
}
#endif

}  // namespace
}  // namespace limer
