// The settings rows: each one whole for its kind, and the conversions and
// codes every page takes from them.
#include "pages/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "page_values.h"
#include "pages/setting_ops.h"

namespace limer::pages {
namespace {

using S = SettingId;

TEST(SettingRows, EachRowIsWholeForItsKind)
{
    std::set<std::pair<Page, std::string>> keys;
    for (const Setting& s : AllSettings()) {
        SCOPED_TRACE(static_cast<int>(s.id));
        if (s.profileKey) {
            EXPECT_TRUE(keys.insert({s.page, s.profileKey}).second) << s.profileKey << " twice on a page";
        }
        if (s.check.message) {
            EXPECT_LE(s.check.accepts.lo, s.check.accepts.hi);
        }
        EXPECT_LE(s.trusted.lo, s.trusted.hi);
        if (s.own.readDone) {
            EXPECT_EQ(s.kind, SettingKind::Number);
            EXPECT_NE(s.own.check.message, nullptr);
            EXPECT_NE(s.own.writeDone, nullptr);
            EXPECT_LE(s.own.check.accepts.lo, s.own.check.accepts.hi);
        }
        switch (s.kind) {
        case SettingKind::Number:
            EXPECT_NE(s.param, kNoParam);
            EXPECT_GE(s.scale, 0);
            EXPECT_LE(s.scale, 5);
            // Only a whole number may go without a check: a scaled text can
            // round to a number beyond 32 bits, which only a check refuses.
            if (s.scale > 0 && !s.own.readDone) {
                EXPECT_NE(s.check.message, nullptr);
            }
            if (s.typing == Typing::Digits) {
                EXPECT_EQ(s.scale, 0);
                EXPECT_NE(s.check.message, nullptr);
            }
            if (s.order.message) {
                EXPECT_EQ(SettingOf(s.order.notAbove).page, s.page);
                EXPECT_EQ(SettingOf(s.order.notAbove).kind, SettingKind::Number);
            }
            break;
        case SettingKind::Choice:
            ASSERT_NE(s.choices, nullptr);
            EXPECT_FALSE(s.choices().empty());
            break;
        case SettingKind::Flag:
            EXPECT_LT(s.bit, 31);
            break;
        case SettingKind::Text:
        case SettingKind::Address:
            EXPECT_GT(s.bytes, 0);
            EXPECT_EQ(s.bytes % 4, 0);
            EXPECT_NE(s.check.message, nullptr);
            if (s.kind == SettingKind::Text) {
                EXPECT_NE(s.emptyMessage, nullptr);
            }
            break;
        case SettingKind::DateTime:
            EXPECT_EQ(s.param, kNoParam);
            EXPECT_EQ(s.profileKey, nullptr);
            break;
        }
    }
}

// A parameter's flags have a bit each, and the first of them says why a
// save with none set is refused.
TEST(SettingRows, FlagsOfAParameterShareItWithABitEach)
{
    std::map<std::uint16_t, std::set<int>> bits;
    std::set<std::uint16_t> seen;
    for (const Setting& s : AllSettings()) {
        if (s.kind != SettingKind::Flag)
            continue;
        EXPECT_TRUE(bits[s.param].insert(s.bit).second) << "bit " << int{s.bit} << " twice";
        EXPECT_EQ(s.emptyMessage != nullptr, seen.insert(s.param).second) << "flag " << static_cast<int>(s.id);
    }
}

TEST(SettingRows, PagesPartitionTheRows)
{
    std::size_t rows = 0;
    for (Page page : {Page::Logger, Page::WiFi, Page::General, Page::Temperature, Page::Humidity, Page::Pressure}) {
        for (const Setting& s : PageSettings(page)) {
            EXPECT_EQ(s.page, page);
            EXPECT_EQ(&SettingOf(s.id), &s);
            ++rows;
        }
    }
    EXPECT_EQ(rows, kSettingCount);
}

// The texts of the two kinds of number: plain integers and scaled decimals,
// both ways, with the separator given.
TEST(SettingConversions, TextsFollowTheSettingsScale)
{
    const struct {
        SettingId setting;
        std::int32_t raw;
        const char* text;
    } cases[] = {
        {S::DeviceNumber, -42, "-42"}, {S::TempOffset, -123, "-0,00123"}, {S::TempCoeffAlfa1, 2, "2"},
        {S::TLimitMin, -305, "-30,5"}, {S::HumiSlope, 150, "1,5"},        {S::TempOffset, 5, "5E-5"},
    };
    for (const auto& c : cases) {
        const Setting& s = SettingOf(c.setting);
        SCOPED_TRACE(s.profileKey);
        EXPECT_EQ(RawToSettingText(s, c.raw, U','), c.text);
        EXPECT_EQ(TypedToRaw(s, {c.text, U','}), (RawValue{true, c.raw}));
    }
    // A plain integer takes no separator at all.
    EXPECT_THROW(TypedToRaw(SettingOf(S::DeviceNumber), {"1,5", U','}), ConversionError);
}

// The port takes plain digits only: anything else has no raw value, and its
// check refuses it instead of a conversion error.
TEST(SettingConversions, DigitsTakeNothingButDigits)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> raw;
    } cases[] = {
        {"0", 0},
        {"65535", 65535},
        {"070", 70},
        {"", std::nullopt},
        {"+80", std::nullopt},
        {" 80", std::nullopt},
        {"8 0", std::nullopt},
        {"-1", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        const RawValue raw = TypedToRaw(SettingOf(S::Port), {c.text, U'.'});
        EXPECT_EQ(raw.inRange, c.raw.has_value()) << '"' << c.text << '"';
        if (c.raw) {
            EXPECT_EQ(raw.value, *c.raw) << '"' << c.text << '"';
        }
    }
}

// The one place where a list entry and the code the instrument holds meet.
TEST(SettingConversions, ListEntriesAndTheirCodes)
{
    const struct {
        SettingId setting;
        int entry;
        std::int32_t code;
    } both[] = {
        {S::LogInterval, 0, 2},  {S::LogInterval, 3, 5},  {S::LogInterval, 10, 12},
        {S::WiFiInterval, 0, 1}, {S::WiFiInterval, 8, 9}, {S::WiFiInterval, 11, 12},
    };
    for (const auto& c : both) {
        const Setting& s = SettingOf(c.setting);
        EXPECT_EQ(CodeOfEntry(s, c.entry), c.code) << s.profileKey << " entry " << c.entry;
        EXPECT_EQ(EntryOfCode(s, c.code), c.entry) << s.profileKey << " code " << c.code;
    }
    // A code that stands for no entry selects the first; an entry outside the
    // list (nothing chosen) sends the first entry's code.
    EXPECT_EQ(EntryOfCode(SettingOf(S::LogInterval), 1), 0);
    EXPECT_EQ(EntryOfCode(SettingOf(S::LogInterval), 13), 0);
    EXPECT_EQ(EntryOfCode(SettingOf(S::WiFiInterval), 0), 0);
    EXPECT_EQ(EntryOfCode(SettingOf(S::WiFiInterval), INT32_MIN), 0);
    EXPECT_EQ(CodeOfEntry(SettingOf(S::LogInterval), -1), 2);
    EXPECT_EQ(CodeOfEntry(SettingOf(S::WiFiInterval), 12), 1);
}

// A number may come as the raw value it already is, as limerctl's profile
// gives it: it is checked as a typed one is, and one with no raw value is
// refused by the range, never sent.
TEST(SettingChecks, RawNumbersAreCheckedAsTypedOnesAre)
{
    const auto page = PageSettings(Page::Temperature);
    SettingValues values;
    for (const Setting& s : page)
        values[s.id] = RawValue{true, s.id == S::TempCoeffAlfa1 ? 2 : 0};
    values[S::TempSlope] = RawValue{true, 2000};
    const auto plan = CheckSettings(page, values);
    ASSERT_TRUE(std::holds_alternative<SavePlan>(plan));
    EXPECT_EQ(std::get<SavePlan>(plan).writes[1].value, 2000);

    values[S::TempSlope] = RawValue{false, 0};
    const auto refused = CheckSettings(page, values);
    ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
    EXPECT_EQ(std::get<Refusal>(refused).setting, S::TempSlope);
    EXPECT_EQ(std::get<Refusal>(refused).result.log.at(0).text,
              "ОШИБКА ! Усиление для температуры заданно не правильно");
}

// The refusal names the setting whose value failed, for every kind of check.
TEST(SettingChecks, RefusalsNameTheSetting)
{
    const struct {
        const char* what;
        Page page;
        SettingValues values;
        SettingId setting;
        bool box;
    } cases[] = {
        {"no channel", Page::Logger, {}, S::LogTemperature, false},
        {"level no number",
         Page::Logger,
         {{S::LogHumidity, true}, {S::TLimitMin, Typed("0")}, {S::TLimitMax, Typed("x")}},
         S::TLimitMax,
         true},
        {"levels crossed",
         Page::Logger,
         {{S::LogHumidity, true},
          {S::TLimitMin, Typed("0")},
          {S::TLimitMax, Typed("0")},
          {S::RHLimitMin, Typed("50")},
          {S::RHLimitMax, Typed("10")}},
         S::RHLimitMin,
         false},
        {"network empty", Page::WiFi, {}, S::NetName, false},
        {"number missing", Page::General, {}, S::DeviceNumber, true},
    };
    for (const auto& c : cases) {
        const auto checked = CheckSettings(PageSettings(c.page), c.values);
        ASSERT_TRUE(std::holds_alternative<Refusal>(checked)) << c.what;
        const Refusal& refusal = std::get<Refusal>(checked);
        EXPECT_EQ(refusal.setting, c.setting) << c.what;
        EXPECT_EQ(refusal.result.errorBox.has_value(), c.box) << c.what;
        EXPECT_EQ(refusal.result.outcome, Outcome::Refused) << c.what;
    }
}

}  // namespace
}  // namespace limer::pages
