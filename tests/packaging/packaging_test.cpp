/*
 * Checks what is packaged: the udev access-rule checker, through a known good rule text and copies
 * of it broken in one place each, and then the shipped rule file, the desktop entry and the bitmap
 * icon, read from the paths in the LIMER_RULES_FILE, LIMER_DESKTOP_FILE and LIMER_ICON_PNG macros.
 * Each list of problems is joined into one string, so an empty string means no problem and a
 * failing expectation prints all of them at once. The icon test is compiled only when
 * LIMER_ICON_PNG is defined.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "udev_rule_check.h"

namespace limer::packaging {
namespace {

// Reads the whole file as raw bytes. A file that cannot be opened records a failure and gives an
// empty string, so the checks that follow fail instead of stopping the test.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each problem ends with a newline, so an empty list gives "" and a list of two problems gives two
// lines.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

const std::string kGoodRules =
    "# comment\n"
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"9912\", TAG+=\"uaccess\"\n"
    "\n"
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"3257\", TAG+=\"uaccess\"\n";

TEST(AccessRuleCheck, AcceptsTheRuleWeMean) { EXPECT_EQ(Joined(CheckAccessRules(kGoodRules)), ""); }

// Each row breaks the good rule file in one place; the check must name it.
TEST(AccessRuleCheck, NamesEachWayTheRuleCanGoWrong)
{
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::string expected;
    };
    const Case cases[] = {
        {"world-writable", "TAG+=\"uaccess\"\n", "TAG+=\"uaccess\", MODE=\"0666\"\n", "line 2: MODE does not belong"},
        {"group instead of seat", "TAG+=\"uaccess\"\n\nK", "GROUP=\"plugdev\"\n\nK", "line 2: GROUP does not belong"},
        {"no uaccess", ", TAG+=\"uaccess\"\n\nK", "\n\nK", "line 2: no TAG+=\"uaccess\""},
        {"tag replaced, not added", "TAG+=\"uaccess\"\n\nK", "TAG=\"uaccess\"\n\nK", "line 2: no TAG+="},
        {"vendor only", ", ATTRS{idProduct}==\"3257\"", "", "line 4: no ATTRS{idProduct}"},
        {"another product", "\"3257\"", "\"5740\"", "line 4: no ATTRS{idProduct}"},
        {"assignment for a match", "ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"9912\"",
         "ATTRS{idVendor}=\"0483\", ATTRS{idProduct}==\"9912\"", "line 2: no ATTRS{idVendor}"},
        {"another vendor", "\"0483\", ATTRS{idProduct}==\"9912\"", "\"1234\", ATTRS{idProduct}==\"9912\"",
         "line 2: no ATTRS{idVendor}"},
        {"every hid device", "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"3257\"",
         "KERNEL==\"hid*\", ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"3257\"", "line 4: no KERNEL"},
        {"missing comma", "\"hidraw*\", ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"9912\"",
         "\"hidraw*\" ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"9912\"", "line 2: expected a comma"},
        {"unquoted value", "ATTRS{idProduct}==\"3257\"", "ATTRS{idProduct}==3257", "line 4: expected a quoted"},
        {"unclosed quote", "TAG+=\"uaccess\"\n\nK", "TAG+=\"uaccess\n\nK", "line 2: unclosed quote"},
        {"trailing comma", "TAG+=\"uaccess\"\n\nK", "TAG+=\"uaccess\",\n\nK", "line 2: trailing comma"},
        {"one product left out",
         "\nKERNEL==\"hidraw*\", ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"3257\", "
         "TAG+=\"uaccess\"\n",
         "\n", "no rule for product 3257"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = kGoodRules;
        const auto at = text.find(c.from);
        // Without this check, a row whose from is not in the text would reach replace with npos.
        ASSERT_NE(at, std::string::npos) << "the row does not fit the good file";
        text.replace(at, c.from.size(), c.to);
        const std::string found = Joined(CheckAccessRules(text));
        EXPECT_NE(found.find(c.expected), std::string::npos) << "problems found:\n" << found << "in:\n" << text;
    }
}

TEST(AccessRuleCheck, ReadsKeysAttributesOperatorsAndValues)
{
    std::string error;
    // There is no space after the first comma and there are spaces around "==", to show that
    // spacing between keys and around operators is skipped.
    const auto keys = ParseRuleLine(R"(KERNEL=="hidraw*",ATTRS{idVendor} == "0483",  TAG+="uaccess")", &error);
    ASSERT_TRUE(keys) << error;
    ASSERT_EQ(keys->size(), 3u);
    EXPECT_EQ((*keys)[0].key, "KERNEL");
    EXPECT_EQ((*keys)[0].value, "hidraw*");
    EXPECT_EQ((*keys)[1].attr, "idVendor");
    EXPECT_EQ((*keys)[1].op, "==");
    EXPECT_EQ((*keys)[2].op, "+=");
    EXPECT_EQ((*keys)[2].value, "uaccess");
}

TEST(ShippedFiles, AccessRuleGrantsTheSeatOurTwoProductsOnly)
{
    const std::string rules = ReadFile(LIMER_RULES_FILE);
    EXPECT_EQ(Joined(CheckAccessRules(rules)), "");
    // This must hold across the whole file, comments included, not only in the rule lines the
    // checker reads.
    EXPECT_EQ(rules.find("0666"), std::string::npos);

    // The seat rules (73-seat-late) apply uaccess only to devices tagged before them.
    const std::string name = std::string(LIMER_RULES_FILE).substr(std::string(LIMER_RULES_FILE).rfind('/') + 1);
    // Takes the name after the last '/' and requires two digits and a '-' at its start, so that
    // stoi reads just those two digits: "70-x.rules" passes the check below and "80-x.rules" fails
    // it.
    ASSERT_GE(name.size(), 3u);
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(name[0])) && std::isdigit(static_cast<unsigned char>(name[1]))
                && name[2] == '-')
        << name;
    EXPECT_LT(std::stoi(name.substr(0, 2)), 73) << name;
}

TEST(ShippedFiles, DesktopEntryStartsTheProgramWithItsIcon)
{
    std::istringstream in(ReadFile(LIMER_DESKTOP_FILE));
    std::string line;
    // The first line must be exactly the group header. The loop then maps each key to the text
    // after its first '=', so a repeated key keeps its last value and lines without '=' are
    // skipped.
    std::getline(in, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    std::map<std::string, std::string> entry;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            entry[line.substr(0, eq)] = line.substr(eq + 1);
    }
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "ЛИМЕР USB Конфигуратор");
    EXPECT_EQ(entry["Exec"], "limer-config");
    EXPECT_EQ(entry["Icon"], "limer-config");
    EXPECT_EQ(entry["Categories"], "Utility;");

    // The menu speaks Russian too: each English text has its Russian one.
    for (const char* key : {"GenericName", "Comment"}) {
        // operator[] on a key that is absent gives an empty string, which the checks below then
        // report.
        const std::string english = entry[key];
        const std::string russian = entry[std::string(key) + "[ru]"];
        EXPECT_FALSE(english.empty()) << key;
        // A [ru] text equal to the English one would pass the emptiness test but not be a Russian
        // text.
        EXPECT_NE(russian, english) << key;
        // Cyrillic letters take two bytes in UTF-8, led by 0xD0 or 0xD1.
        EXPECT_NE(russian.find_first_of("\xD0\xD1"), std::string::npos) << key << "[ru]: " << russian;
    }
}

#ifdef LIMER_ICON_PNG
// The bitmap icon goes to the 256x256 folder: it must be that size and keep
// the transparent corners of the drawing.
TEST(ShippedFiles, BitmapIconIs256SquareWithAlpha)
{
    const std::string png = ReadFile(LIMER_ICON_PNG);
    // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length and 4-byte type.
    // IHDR must come first, with the width at byte 16, the height at byte 20 and the colour type
    // at byte 25, so 26 bytes are the least that can be checked.
    ASSERT_GE(png.size(), 26u);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    // Reads four bytes at the given offset as a big-endian unsigned number, the byte order PNG
    // uses.
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    EXPECT_EQ(be32(16), 256u);
    EXPECT_EQ(be32(20), 256u);
    // In PNG, colour type 6 means RGB with an alpha channel.
    EXPECT_EQ(static_cast<unsigned char>(png[25]), 6) << "colour type RGBA";
}
#endif

}  // namespace
}  // namespace limer::packaging
