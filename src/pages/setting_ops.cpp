/*
 * Turns a page's values into a checked save plan, sends it, reads settings back and fills page
 * defaults, all driven by the page's Setting rows. CheckSettings makes four passes in check order:
 * flags that must not all be clear, number conversion, per-kind checks and text packing, then
 * ordering between numbers. It stops at the first failure with a Refusal and otherwise builds the
 * writes in row order. SendPlan sets the clock, writes every parameter between writeOpen and
 * writeClose, then verifies. Flags that share a parameter are written and read as one value at the
 * first of their rows.
 */
#include "pages/setting_ops.h"

#include <cassert>
#include <map>

#include "device/packed_text.h"
#include "pages/address.h"
#include "pages/clock.h"

namespace limer::pages {

namespace {

// A text read back that holds these letters came garbled from the Wi-Fi
// module: it is read again.
constexpr std::string_view kGarbledText = "SBS";

// Null both when the setting is absent and when it holds another alternative; callers then fall
// back to a default.
template <class T>
const T* ValueAs(const SettingValues& values, SettingId id)
{
    const auto it = values.find(id);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

// A missing text counts as empty, which a Text row's check refuses with its empty message.
std::string TextValue(const Setting& s, const SettingValues& values)
{
    const auto* text = ValueAs<std::string>(values, s.id);
    return text ? *text : std::string{};
}

// A missing flag counts as clear.
bool FlagValue(const Setting& s, const SettingValues& values)
{
    const auto* flag = ValueAs<bool>(values, s.id);
    return flag && *flag;
}

// The rows that share a parameter with a flag, itself included.
std::vector<const Setting*> FlagsOf(std::span<const Setting> rows, std::uint16_t param)
{
    // The result keeps row order, so its front is the first flag of the parameter.
    std::vector<const Setting*> flags;
    for (const Setting& s : rows)
        if (s.kind == SettingKind::Flag && s.param == param)
            flags.push_back(&s);
    return flags;
}

bool FirstFlagOfItsParameter(std::span<const Setting> rows, const Setting& flag)
{
    // front() is never called on an empty vector, because flag is a Flag row of rows and so
    // belongs to its own list.
    return FlagsOf(rows, flag.param).front() == &flag;
}

// The rows in the order a save judges them.
std::vector<const Setting*> CheckOrder(std::span<const Setting> rows)
{
    // Two passes: rows not checkedLast, then the checkedLast rows, each in row order. For example,
    // rows A (last), B, C are judged B, C, A.
    std::vector<const Setting*> order;
    for (bool last : {false, true})
        for (const Setting& s : rows)
            if (s.checkedLast == last)
                order.push_back(&s);
    return order;
}

void AddBlock(std::vector<ParamWrite>& writes, std::uint16_t first, const std::vector<std::int32_t>& block)
{
    // Consecutive parameters from first; first 40 with a block of three gives writes to 40, 41 and
    // 42.
    for (std::size_t i = 0; i < block.size(); ++i)
        writes.push_back({static_cast<std::uint16_t>(first + i), block[i]});
}

}  // namespace

// A RawValue is used as stored and a TypedNumber goes through TypedToRaw; a missing value converts
// a default TypedNumber. CheckSettings catches a ConversionError thrown from here.
RawValue NumberValue(const Setting& s, const SettingValues& values)
{
    const auto it = values.find(s.id);
    if (it != values.end()) {
        if (const auto* raw = std::get_if<RawValue>(&it->second))
            return *raw;
        if (const auto* typed = std::get_if<TypedNumber>(&it->second))
            return TypedToRaw(s, *typed);
    }
    return TypedToRaw(s, TypedNumber{});
}

Checked<SavePlan> CheckSettings(std::span<const Setting> rows, const SettingValues& values)
{
    OpResult r;
    // r is moved into the Refusal, and every return path calls this once, so r is never used
    // afterwards.
    auto refuse = [&r](const char* message, SettingId id) {
        r.refuse(message);
        return Refusal{std::move(r), id};
    };
    const std::vector<const Setting*> order = CheckOrder(rows);

    // A flag row with an empty message needs at least one flag of its parameter set. If every flag
    // of that parameter is clear, the save is refused at this row.
    for (const Setting* s : order) {
        if (s->kind != SettingKind::Flag || !s->emptyMessage)
            continue;
        bool any = false;
        for (const Setting* flag : FlagsOf(rows, s->param))
            any = any || FlagValue(*flag, values);
        if (!any)
            return refuse(s->emptyMessage, s->id);
    }

    // All numbers are converted before any range check, so a conversion error in a later row wins
    // over a range failure in an earlier one.
    std::map<SettingId, RawValue> numbers;
    for (const Setting* s : order) {
        if (s->kind != SettingKind::Number)
            continue;
        try {
            numbers[s->id] = NumberValue(*s, values);
        } catch (const ConversionError& e) {
            r.refuseWithBox(e.what());
            return Refusal{std::move(r), s->id};
        }
    }

    std::map<SettingId, std::vector<std::int32_t>> blocks;
    std::map<SettingId, std::string> addresses;
    for (const Setting* s : order) {
        switch (s->kind) {
        case SettingKind::Number:
            // A number without a check is a whole number: it always has its raw value.
            if (s->check.message && !s->check.passes(numbers[s->id]))
                return refuse(s->check.message, s->id);
            break;
        case SettingKind::Text: {
            const std::string text = TextValue(*s, values);
            // An empty text is refused with the row's empty message before packing is tried.
            if (text.empty())
                return refuse(s->emptyMessage, s->id);
            auto block = PackText(text, s->bytes);
            // No packed block means the text cannot be stored in s->bytes, and the row's check
            // message refuses it.
            if (!block)
                return refuse(s->check.message, s->id);
            blocks[s->id] = std::move(*block);
            break;
        }
        case SettingKind::Address: {
            const std::string text = TextValue(*s, values);
            if (!CheckAddressText(text))
                return refuse(s->check.message, s->id);
            // A checked address normalises to at most 15 ASCII characters: it fits.
            addresses[s->id] = NormalizeAddressText(text);
            blocks[s->id] = PackText(addresses[s->id], s->bytes).value();
            break;
        }
        case SettingKind::Choice:
        case SettingKind::Flag:
        case SettingKind::DateTime:
            break;
        }
    }

    // Runs last, once every number is converted. numbers.at throws std::out_of_range when notAbove
    // names no Number row. For example, a value of 30 against a limit of 20 is refused at this
    // row.
    for (const Setting* s : order) {
        if (s->kind == SettingKind::Number && s->order.message
            && numbers[s->id].value > numbers.at(s->order.notAbove).value)
            return refuse(s->order.message, s->id);
    }

    SavePlan plan;
    // Writes follow row order, not check order.
    for (const Setting& s : rows) {
        switch (s.kind) {
        case SettingKind::Number:
            plan.writes.push_back({s.param, numbers[s.id].raw()});
            break;
        case SettingKind::Choice: {
            const auto* choice = ValueAs<Choice>(values, s.id);
            // A missing choice writes the code of entry 0.
            plan.writes.push_back({s.param, CodeOfEntry(s, choice ? choice->entry : 0)});
            break;
        }
        case SettingKind::Flag:
            // One write per parameter, with each flag's bit ORed in; set flags at bits 0 and 2
            // give 5.
            if (FirstFlagOfItsParameter(rows, s)) {
                std::int32_t bits = 0;
                for (const Setting* flag : FlagsOf(rows, s.param))
                    bits |= FlagValue(*flag, values) ? std::int32_t{1} << flag->bit : 0;
                plan.writes.push_back({s.param, bits});
            }
            break;
        case SettingKind::Text:
            AddBlock(plan.writes, s.param, blocks[s.id]);
            break;
        case SettingKind::Address:
            AddBlock(plan.writes, s.param, blocks[s.id]);
            // afterWrites is the write count once the block is added, so SendPlan logs the address
            // right after the block's last word.
            plan.lines.push_back({plan.writes.size(), addresses[s.id]});
            break;
        case SettingKind::DateTime: {
            const auto* at = ValueAs<ClockDateTime>(values, s.id);
            // A missing date-time uses a default ClockDateTime; if there are several DateTime
            // rows, the last one decides.
            plan.clock = ClockRecordFor(at ? *at : ClockDateTime{});
            break;
        }
        }
    }
    return plan;
}

bool SendPlan(DeviceLink& link, const SavePlan& plan, OpResult& r)
{
    auto lost = [&r] {
        r.fail(kNoLinkMessage);
        return false;
    };
    // The clock is set before the write session opens.
    if (plan.clock && !link.setClock(*plan.clock))
        return lost();
    if (!link.writeOpen())
        return lost();
    auto nextLine = plan.lines.begin();
    for (std::size_t i = 0; i < plan.writes.size(); ++i) {
        if (!link.writeParam(plan.writes[i].param, plan.writes[i].value))
            return lost();
        // Lines are logged unstamped right after write i when their afterWrites is i + 1. This
        // needs them in ascending order, which is how CheckSettings appends them.
        for (; nextLine != plan.lines.end() && nextLine->afterWrites == i + 1; ++nextLine)
            r.log.push_back({nextLine->text, false});
    }
    if (!link.writeClose())
        return lost();
    // Verification runs after the session closes; taken() logs why a write was refused.
    return r.taken(link.verifyWrites(plan.writes));
}

SettingsRead ReadSettings(DeviceLink& link, std::span<const Setting> rows, std::optional<std::uint16_t> series,
                          int reReads)
{
    SettingsRead out;
    OpResult& r = out.result;

    // One read of a row's parameter or block: the values it shows and
    // whether they can be trusted; nullopt when the exchange failed.
    struct Reading {
        std::vector<SettingUpdate> updates;
        bool trusted = true;
    };
    // Reads BlockParams(s) consecutive parameters; one failed exchange returns nullopt for the
    // whole block.
    auto readBlock = [&link](const Setting& s) -> std::optional<std::string> {
        std::vector<std::int32_t> values;
        for (std::size_t i = 0; i < BlockParams(s); ++i) {
            const auto v = link.readParam(static_cast<std::uint16_t>(s.param + i));
            if (!v)
                return std::nullopt;
            values.push_back(*v);
        }
        return UnpackText(values);
    };
    auto readOnce = [&](const Setting& s) -> std::optional<Reading> {
        Reading reading;
        if (s.kind == SettingKind::Text || s.kind == SettingKind::Address) {
            auto text = readBlock(s);
            if (!text)
                return std::nullopt;
            if (s.kind == SettingKind::Address) {
                // Judged as the address field shows it.
                *text = LayAddressText(*text);
                // The address is judged in the form the field will show.
                reading.trusted = CheckAddressText(*text);
            } else {
                reading.trusted = text->find(kGarbledText) == std::string::npos;
            }
            reading.updates.push_back({s.id, std::move(*text)});
            return reading;
        }
        const auto value = link.readParam(s.param);
        if (!value)
            return std::nullopt;
        switch (s.kind) {
        case SettingKind::Number:
            // A number or choice is trusted only when its raw value lies in the row's trusted set.
            reading.trusted = s.trusted.contains(*value);
            reading.updates.push_back({s.id, RawValue{true, *value}});
            break;
        case SettingKind::Choice:
            reading.trusted = s.trusted.contains(*value);
            reading.updates.push_back({s.id, Choice{EntryOfCode(s, *value)}});
            break;
        case SettingKind::Flag: {
            std::int32_t known = 0;
            for (const Setting* flag : FlagsOf(rows, s.param)) {
                known |= std::int32_t{1} << flag->bit;
                reading.updates.push_back({flag->id, ((*value >> flag->bit) & 1) != 0});
            }
            // A negative value or any bit outside the known flags makes the reading untrusted.
            // With known bits 0 and 1 (3), a value of 4 is untrusted.
            reading.trusted = *value >= 0 && (*value & ~known) == 0;
            break;
        }
        default:
            break;
        }
        return reading;
    };

    for (const Setting& s : rows) {
        // DateTime rows are never read. With a series given, rows needing an ability it lacks are
        // skipped; without one, all are read.
        if (s.kind == SettingKind::DateTime || (series && !HasAbility(*series, s.needs)))
            continue;
        if (s.kind == SettingKind::Flag && !FirstFlagOfItsParameter(rows, s))
            continue;  // read with the first
        std::optional<Reading> reading;
        // Up to reReads + 1 reads. The last reading is kept even if untrusted, and its values are
        // still shown.
        for (int read = 0; read <= reReads; ++read) {
            reading = readOnce(s);
            // One failed exchange ends the whole read; updates of rows already read stay in r.
            if (!reading) {
                out.lost = true;
                r.fail(kNoLinkMessage);
                return out;
            }
            if (reading->trusted)
                break;
        }
        // The read is trusted only if every row's final reading was.
        out.trusted = out.trusted && reading->trusted;
        for (SettingUpdate& u : reading->updates)
            r.updates.push_back(std::move(u));
    }
    return out;
}

OpResult FillDefaults(std::span<const Setting> rows, const FactoryDefaults& factory,
                      const std::string& defaultNetPassword)
{
    OpResult r;
    for (const Setting& s : rows) {
        const Default& d = s.pageDefault;
        switch (d.from) {
        case Default::From::Nothing:
            break;
        case Default::From::FactoryTable:
            // A parameter missing from the factory table defaults to 0.
            r.set(s.id, RawValue{true, factory.get(s.param).value_or(0)});
            break;
        case Default::From::Value:
            // A plain value becomes the alternative that fits the row's kind.
            if (s.kind == SettingKind::Choice)
                r.set(s.id, Choice{d.value});
            else if (s.kind == SettingKind::Flag)
                r.set(s.id, d.value != 0);
            else
                r.set(s.id, RawValue{true, d.value});
            break;
        case Default::From::Text:
            // An address default is laid out as the address field shows it.
            r.set(s.id, s.kind == SettingKind::Address ? LayAddressText(d.text) : std::string(d.text));
            break;
        case Default::From::NetPassword:
            r.set(s.id, defaultNetPassword);
            break;
        }
    }
    return r;
}

}  // namespace limer::pages
