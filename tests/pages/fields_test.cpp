// The pages' field rows: every control described exactly once, and every
// row consistent with what the code that builds on it expects.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "device/params.h"
#include "pages/calibration.h"
#include "pages/fields.h"

namespace limer::pages {
namespace {

// The six pages whose rows must together cover every FieldId from 0 to kFieldCount - 1; a page
// missing from this list would make its fields count as absent.
constexpr Page kPages[] = {Page::Logger, Page::WiFi, Page::General, Page::Temperature, Page::Humidity, Page::Pressure};

TEST(FieldRows, EveryControlIsDescribedOnceWithAUniqueName)
{
    // A multiset rather than a set, so an id listed on two pages counts 2 and fails the check
    // below instead of being merged into one entry.
    std::multiset<FieldId> ids;
    std::set<std::string> names;
    for (Page page : kPages) {
        for (const Field& field : PageFields(page)) {
            ids.insert(field.id);
            // set::insert reports false in .second when the name is already present, which flags
            // the second row that carries it.
            EXPECT_TRUE(names.insert(field.objectName).second) << field.objectName << " named twice";
        }
    }
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        // Each number from 0 to kFieldCount - 1 is cast back to FieldId and must appear exactly
        // once across the pages.
        const auto id = static_cast<FieldId>(i);
        EXPECT_EQ(ids.count(id), 1u) << "field id " << i;
        // FieldOf is looked up only for an id found exactly once, so a missing or doubled id gives
        // one failure above and no second one here.
        if (ids.count(id) == 1) {
            EXPECT_EQ(FieldOf(id).id, id);
        }
    }
    // With unique names this ties the number of rows to kFieldCount, so an extra row also fails
    // even when its id lies outside that range.
    EXPECT_EQ(names.size(), kFieldCount);
}

TEST(FieldRows, EachRowFitsTheWidgetAndParameterItNames)
{
    for (const Field* field : AllFields()) {
        SCOPED_TRACE(field->objectName);
        const bool edit = field->widget == Widget::LineEdit;
        // A key filter, a length limit (length.max above 0) or secret entry on any widget other
        // than a line edit fails.
        if (field->filter != KeyFilter::None || field->length.max > 0 || field->secret) {
            EXPECT_TRUE(edit) << "only a line edit filters keys or limits its length";
        }
        if (field->widget == Widget::Button || field->widget == Widget::CheckBox) {
            EXPECT_NE(field->caption, nullptr);
        }
        if (field->widget == Widget::ComboBox) {
            EXPECT_NE(field->items, nullptr);
        }
        // kNoParam marks a row bound to no instrument parameter; any other number must be found by
        // FindParam.
        if (field->param != Field::kNoParam) {
            EXPECT_NE(FindParam(field->param), nullptr) << "parameter " << field->param;
        }
        if (field->check.message != nullptr) {
            EXPECT_LE(field->check.accepts.lo, field->check.accepts.hi);
        }
        // A row's own check, when present, needs a message and an accepting range whose lo does
        // not exceed hi, as the shared check does.
        if (field->own != nullptr) {
            EXPECT_NE(field->own->check.message, nullptr);
            EXPECT_LE(field->own->check.accepts.lo, field->own->check.accepts.hi);
        }
    }
}

// The write-all of a calibration page checks every field it writes.
TEST(FieldRows, EveryFieldOfAWriteAllHasItsCheck)
{
    for (CoeffPage page : {CoeffPage::Temp, CoeffPage::Humi}) {
        for (const Field* field : CalibrationFields(PageOf(page))) {
            SCOPED_TRACE(field->objectName);
            EXPECT_NE(field->check.message, nullptr);
            EXPECT_EQ(field->widget, Widget::LineEdit);
        }
    }
}

// The texts of the two kinds of value: plain integers and scaled decimals.
TEST(FieldRows, TextsFollowTheParameterMapsKindAndScale)
{
    const struct {
        FieldId field;
        std::int32_t raw;
        const char* text;
    } cases[] = {
        {FieldId::DeviceNumber, -42, "-42"}, {FieldId::TempOffset, -123, "-0,00123"}, {FieldId::TempCoeffAlfa1, 2, "2"},
        {FieldId::TLimitMin, -305, "-30,5"}, {FieldId::HumiSlope, 150, "1,5"},
    };
    for (const auto& c : cases) {
        // The five cases cover both kinds: TempOffset -123 shown as "-0,00123" has five decimals,
        // TLimitMin -305 as "-30,5" one, HumiSlope 150 as "1,5" two, and DeviceNumber and
        // TempCoeffAlfa1 are plain integers.
        const Field& field = FieldOf(c.field);
        SCOPED_TRACE(field.objectName);
        EXPECT_EQ(RawToFieldText(field, c.raw, U','), c.text);
        // Parsing the shown text back must give the same raw value, so each case is also a round
        // trip.
        EXPECT_EQ(FieldToRaw(field, c.text, U',').raw(), c.raw);
    }
    // A plain integer takes no separator at all.
    EXPECT_THROW(FieldToRaw(FieldOf(FieldId::DeviceNumber), "1,5", U','), ConversionError);
}

}  // namespace
}  // namespace limer::pages
