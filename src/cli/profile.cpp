/*
 * Maps every page setting that has a profile key to a TOML section and key, and converts between
 * profile text and the page logic's setting values in both directions. A table of KeyDef entries
 * is built once and ties each section and key to its setting row; lookups by key or by setting
 * scan it in order. ParseProfile checks format and version, then converts each section entry
 * through Convert and records line numbers, problems and unusable settings instead of stopping at
 * the first mistake. LoadProfile reads a bounded file and hands its text to ParseProfile, while
 * WriteProfile walks the same table so keys come out in row order, with ValueText undoing Convert.
 */
#include "cli/profile.h"

#include <toml++/toml.h>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/output.h"
#include "device/utf8_path.h"
#include "pages/address.h"
#include "pages/interval_list.h"

namespace limer::cli {

namespace {

// One keyed setting: row points at the Setting in AllSettings() it was built from, so conversions
// read its kind, scale and choices from there.
struct KeyDef {
    Section section;
    std::string key;
    pages::SettingId setting;
    const pages::Setting* row;
};

// General maps to the instrument section, and the three measurement pages share the calibration
// section.
Section SectionOf(pages::Page page)
{
    switch (page) {
    case pages::Page::Logger:
        return Section::Logger;
    case pages::Page::WiFi:
        return Section::WiFi;
    case pages::Page::General:
        return Section::Instrument;
    case pages::Page::Temperature:
    case pages::Page::Humidity:
    case pages::Page::Pressure:
        return Section::Calibration;
    }
    // Reached only for a page value outside the listed enumerators, which then falls into
    // calibration.
    return Section::Calibration;
}

// Every setting with a key, section by section in the order of its rows.
const std::vector<KeyDef>& KeyDefs()
{
    // Built on the first call only; the initialisation of a function-local static runs once even
    // across threads.
    static const std::vector<KeyDef> defs = [] {
        std::vector<KeyDef> d;
        // Sections form the outer loop, so entries are grouped by section and lie in AllSettings
        // order within each; SectionFields and WriteProfile take their order from here. Rows
        // without a profileKey never enter a profile.
        for (Section section : {Section::Logger, Section::WiFi, Section::Calibration, Section::Instrument})
            for (const pages::Setting& row : pages::AllSettings())
                if (row.profileKey && SectionOf(row.page) == section)
                    d.push_back({section, row.profileKey, row.id, &row});
        return d;
    }();
    return defs;
}

// Linear scan that returns the first entry matching both section and key, or nullptr when none
// does.
const KeyDef* FindKey(Section section, std::string_view key)
{
    for (const KeyDef& d : KeyDefs())
        if (d.section == section && d.key == key)
            return &d;
    return nullptr;
}

// nullptr for a setting that no profile holds.
const KeyDef* FindField(pages::SettingId setting)
{
    for (const KeyDef& d : KeyDefs())
        if (d.setting == setting)
            return &d;
    return nullptr;
}

std::string At(const std::string& source, std::size_t line)
{
    return line > 0 ? source + ":" + std::to_string(line) + ": " : source + ": ";
}

std::string Quote(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\u00";
            out += digits[u >> 4];
            out += digits[u & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A field text that TOML reads back as the same number is written bare.
std::string NumberOrQuoted(const std::string& text, bool integerOnly)
{
    // Accepts only the decimal forms TOML reads as numbers: no plus sign, no leading zero, and
    // digits after any point. "90.0" stays bare while "007" or "1." is quoted; a quoted text is
    // read back through Convert's string branch.
    static const std::regex number(R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?)");
    // For settings with scale 0, so a text such as "1.5" is quoted rather than written as a float
    // that Convert would refuse.
    static const std::regex integer(R"(-?(0|[1-9][0-9]*))");
    return std::regex_match(text, integerOnly ? integer : number) ? text : Quote(text);
}

std::string DoubleText(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The shortest text that to_chars can read back as the same double; empty on error.
    return ec == std::errc{} ? std::string(buffer, end) : std::string{};
}

std::string ListTexts(std::span<const pages::IntervalEntry> list)
{
    std::string out;
    for (const auto& e : list)
        out += (out.empty() ? "" : ", ") + std::string("\"") + e.text + "\" (" + std::to_string(e.seconds) + ")";
    return out;
}

// The literal of a one-line value as it stands in the text, so that a number
// reaches the page's conversion as the person wrote it ("5E-5", "90.0").
std::optional<std::string> Literal(std::string_view text, const toml::source_region& region)
{
    // Only a value on one line, with a known line and a nonempty extent, can be cut out; anything
    // else lets the caller fall back to DoubleText. Lines and columns count from 1.
    if (region.begin.line == 0 || region.begin.line != region.end.line || region.end.column <= region.begin.column)
        return std::nullopt;
    std::size_t at = 0;
    // Moves at to the first byte of begin.line by skipping one newline per earlier line.
    for (std::size_t line = 1; line < region.begin.line; ++line) {
        at = text.find('\n', at);
        if (at == std::string_view::npos)
            return std::nullopt;
        ++at;
    }
    // Columns count characters; step over UTF-8 sequences.
    auto advance = [&](std::size_t pos, std::size_t characters) {
        while (characters > 0 && pos < text.size()) {
            ++pos;
            // Skips continuation bytes (10xxxxxx), so one step covers a whole multi-byte
            // character.
            while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
                ++pos;
            --characters;
        }
        return pos;
    };
    // Column 1 is the line's first character, hence begin.column - 1 characters to skip.
    const std::size_t from = advance(at, region.begin.column - 1);
    // The span is end.column - begin.column characters: a value with begin column 7 and end column
    // 11 yields 4 characters starting at the 7th.
    const std::size_t to = advance(from, region.end.column - region.begin.column);
    std::string literal(text.substr(from, to - from));
    // With an underscore present the caller uses DoubleText of the parsed value instead.
    if (literal.find('_') != std::string::npos)
        return std::nullopt;  // TOML digit separators: the value says it better
    return literal;
}

// A number as the person wrote it, converted as the window converts what an
// operator types (with a point); throws ProfileError.
pages::RawValue NumberFromText(const pages::Setting& row, std::string text, const std::string& where)
{
    try {
        // The point is passed as the decimal separator, whatever the page conversion would
        // otherwise take.
        return pages::TypedToRaw(row, pages::TypedNumber{std::move(text), U'.'});
    } catch (const pages::ConversionError& e) {
        // where already ends in ": ", so the conversion's message follows it directly.
        throw ProfileError(where + e.what());
    }
}

// The setting's value for a key's TOML value; throws ProfileError.
pages::SettingValue Convert(const KeyDef& def, const toml::node& node, std::string_view text, const std::string& where)
{
    // Builds the error without throwing it; each branch throws what it returns.
    auto wrongType = [&](const char* expected) { return ProfileError(where + "expected " + expected); };
    const pages::Setting& row = *def.row;
    switch (row.kind) {
    case pages::SettingKind::Choice: {
        const auto list = row.choices();
        std::string entryText;
        // An integer is turned into its decimal text and looked up in FindIntervalEntry like a
        // quoted text, which the error message calls the interval in seconds.
        if (const auto* s = node.as_string())
            entryText = s->get();
        else if (const auto* i = node.as_integer())
            entryText = std::to_string(i->get());
        else
            throw wrongType("the interval as its text or in seconds");
        const auto entry = pages::FindIntervalEntry(list, entryText);
        if (!entry)
            throw ProfileError(where + "no such interval: " + entryText + "; one of " + ListTexts(list));
        // The entry found becomes the stored Choice; ValueText reads it back as an index into the
        // same list.
        return pages::Choice{*entry};
    }
    case pages::SettingKind::Flag:
        if (const auto* b = node.as_boolean())
            return b->get();
        throw wrongType("true or false");
    case pages::SettingKind::Number:
        // A number with decimals is written as the person wrote it ("5E-5", "90.0").
        if (const auto* i = node.as_integer())
            return NumberFromText(row, std::to_string(i->get()), where);
        // A float is taken only where scale > 0; for a scale-0 setting 1.5 falls through to the
        // final wrongType, "a whole number".
        if (const auto* f = node.as_floating_point(); f && row.scale > 0)
            return NumberFromText(row, Literal(text, node.source()).value_or(DoubleText(f->get())), where);
        // A quoted number such as "5E-5" goes to the conversion as written, which is also how
        // NumberOrQuoted's quoted output is read back.
        if (const auto* s = node.as_string())
            return NumberFromText(row, s->get(), where);
        throw wrongType(row.scale > 0 ? "a number" : "a whole number");
    case pages::SettingKind::Text:
        if (const auto* s = node.as_string())
            return s->get();
        throw wrongType("a text in quotes");
    case pages::SettingKind::Address:
        // Laid out as the address field would show it, so that the page's
        // check judges what the window's would.
        if (const auto* s = node.as_string())
            return pages::LayAddressText(s->get());
        throw wrongType("a dotted address in quotes");
    // DateTime has no profile form and ends in the generic "expected a value".
    case pages::SettingKind::DateTime:
        break;
    }
    throw wrongType("a value");
}

// Renders a value in a form that Convert reads back as the same value.
std::string ValueText(const KeyDef& def, const pages::SettingValue& value)
{
    const pages::Setting& row = *def.row;
    switch (row.kind) {
    case pages::SettingKind::Choice: {
        const auto list = row.choices();
        const int entry = std::get<pages::Choice>(value).entry;
        // An entry index outside the list writes the first entry's text.
        return Quote(entry >= 0 && static_cast<std::size_t>(entry) < list.size() ? list[entry].text : list[0].text);
    }
    case pages::SettingKind::Flag:
        return std::get<bool>(value) ? "true" : "false";
    case pages::SettingKind::Number:
        // Numbers are rendered as the page shows them, with a point, then written bare only if
        // TOML reads that text as the same kind of number.
        return NumberOrQuoted(pages::RawToSettingText(row, std::get<pages::RawValue>(value).raw(), U'.'),
                              row.scale == 0);
    case pages::SettingKind::Text:
        return Quote(std::get<std::string>(value));
    case pages::SettingKind::Address:
        // Normalised on writing, while Convert lays the text out on reading.
        return Quote(pages::NormalizeAddressText(std::get<std::string>(value)));
    case pages::SettingKind::DateTime:
        break;
    }
    return {};
}

}  // namespace

// These names are the TOML table headers; SectionNamed matches them exactly, case included.
std::string_view SectionName(Section section)
{
    switch (section) {
    case Section::Logger:
        return "logger";
    case Section::WiFi:
        return "wifi";
    case Section::Calibration:
        return "calibration";
    case Section::Instrument:
        return "instrument";
    }
    return {};
}

std::optional<Section> SectionNamed(std::string_view name)
{
    for (Section s : {Section::Logger, Section::WiFi, Section::Calibration, Section::Instrument})
        if (SectionName(s) == name)
            return s;
    return std::nullopt;
}

std::optional<KeyRef> KeyOfField(pages::SettingId setting)
{
    if (const KeyDef* d = FindField(setting))
        return KeyRef{d->section, d->key};
    return std::nullopt;
}

// The order follows KeyDefs, which is the row order within the section.
std::vector<pages::SettingId> SectionFields(Section section)
{
    std::vector<pages::SettingId> out;
    for (const KeyDef& d : KeyDefs())
        if (d.section == section)
            out.push_back(d.setting);
    return out;
}

Profile ParseProfile(std::string_view text, const std::string& sourceName)
{
    toml::table root;
    try {
        // A syntax error becomes a ProfileError carrying the line that toml++ reports.
        root = toml::parse(text, sourceName);
    } catch (const toml::parse_error& e) {
        throw ProfileError(At(sourceName, e.source().begin.line) + std::string(e.description()));
    }

    // Format and version are checked before anything else, and failing either throws instead of
    // recording a problem; a missing key has no line, so the message carries the file name only.
    const auto* format = root.get("format");
    const auto* version = root.get("version");
    if (!format || !format->is_string() || format->as_string()->get() != kProfileFormat)
        throw ProfileError(At(sourceName, format ? format->source().begin.line : 0) + "not a profile: format = \""
                           + kProfileFormat + "\" is missing");
    if (!version || !version->is_integer() || version->as_integer()->get() != kProfileVersion)
        throw ProfileError(At(sourceName, version ? version->source().begin.line : 0)
                           + "version = " + std::to_string(kProfileVersion) + " is missing or another version");

    Profile profile;
    auto problem = [&](std::size_t line, const std::string& what) {
        // Problems are collected rather than thrown, so one parse can report every mistake in the
        // file.
        profile.problems.push_back({static_cast<int>(line), At(sourceName, line) + what});
    };
    for (auto&& [key, node] : root) {
        const std::string name(key.str());
        const std::size_t keyLine = key.source().begin.line;
        if (name == "format" || name == "version")
            continue;
        // A serial that is not a string is a problem and leaves profile.serial unset.
        if (name == "serial") {
            if (node.is_string()) {
                profile.serial = node.as_string()->get();
                profile.serialLine = static_cast<int>(keyLine);
            } else {
                problem(keyLine, "serial: expected the instrument's serial number in quotes");
            }
            continue;
        }
        const auto section = SectionNamed(name);
        // A known section name bound to a plain value, such as logger = 1, is reported as an
        // unknown key as well.
        if (!section || !node.is_table()) {
            problem(keyLine, "unknown key " + name);
            continue;
        }
        // The section's entry is created even when every key in it fails, so it still appears in
        // sections.
        Fields& fields = profile.sections[*section];
        profile.sectionLines[*section] = static_cast<int>(keyLine);
        for (auto&& [entryKey, value] : *node.as_table()) {
            const std::string keyName(entryKey.str());
            const std::size_t line = entryKey.source().begin.line;
            const KeyDef* def = FindKey(*section, keyName);
            if (!def) {
                problem(line, "unknown key " + keyName + " in [" + name + "]");
                continue;
            }
            // The line is recorded before conversion, so DescribeField can point at a value that
            // failed to convert.
            profile.lines[def->setting] = static_cast<int>(line);
            try {
                fields[def->setting] =
                    Convert(*def, value, text, At(sourceName, line) + "[" + name + "] " + keyName + ": ");
            } catch (const ProfileError& e) {
                // e.what() already carries the file, line, section and key prefix, so it is stored
                // without going through problem.
                profile.problems.push_back({static_cast<int>(line), e.what()});
                profile.unusable.insert(def->setting);
            }
        }
        // Once the section's entries are read, each key it should hold that is neither present nor
        // already failed is reported missing at the section header's line. Sections absent from
        // the file are not checked this way.
        for (const KeyDef& def : KeyDefs()) {
            if (def.section != *section || fields.contains(def.setting) || profile.unusable.contains(def.setting))
                continue;
            // Without its password a Wi-Fi section keeps the instrument's own.
            if (def.setting == pages::SettingId::Password)
                continue;
            problem(node.source().begin.line, "[" + name + "] " + def.key + ": missing");
            profile.unusable.insert(def.setting);
        }
    }
    return profile;
}

Profile LoadProfile(const std::string& path)
{
    const std::filesystem::path file = Utf8Path(path);
    std::error_code ec;
    // A directory is refused up front with the EISDIR reason; if the check itself fails, ec is
    // ignored and the open below reports instead.
    if (std::filesystem::is_directory(file, ec))
        throw ProfileError(path + ": cannot be read: " + SystemReason(EISDIR));
    // Cleared so that the reason reported comes from this open and not an earlier call.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ProfileError(path + ": cannot be read: " + SystemReason(errno));
    // Read no further than one byte past the limit: /dev/zero has no end.
    std::string text(kMaxProfileBytes + 1, '\0');
    errno = 0;
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching end of file before the buffer is full sets only eof and fail, not bad, so a short
    // file passes here.
    if (in.bad())
        throw ProfileError(path + ": cannot be read: " + SystemReason(errno));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // gcount holds at most the limit plus one: a file of exactly 1048576 bytes is accepted and one
    // of 1048577 is refused.
    if (text.size() > kMaxProfileBytes)
        throw ProfileError(path + ": larger than 1 MiB; no profile is that large");
    // No TOML document begins with a brace; the JSON of read --json does.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '{')
        throw ProfileError(path
                           + ": JSON, not a profile: the output of --json is for reading; apply takes the TOML that "
                             "read writes");
    return ParseProfile(text, path);
}

std::string WriteProfile(const Profile& profile, bool withPassword, const std::string& headerComment)
{
    std::string out;
    std::istringstream comment(headerComment);
    // Each line of the header gets a "# " prefix; an empty header adds nothing.
    for (std::string line; std::getline(comment, line);)
        out += "# " + line + "\n";
    // Format and version lead, so ParseProfile accepts the text that comes back.
    out += "format = " + Quote(kProfileFormat) + "\nversion = " + std::to_string(kProfileVersion) + "\n";
    if (profile.serial)
        out += "# [calibration] and [instrument] belong to this instrument alone:\nserial = " + Quote(*profile.serial)
               + "\n";
    // The map orders sections by enumerator: logger, wifi, calibration, instrument.
    for (const auto& [section, fields] : profile.sections) {
        out += "\n[" + std::string(SectionName(section)) + "]\n";
        for (const KeyDef& def : KeyDefs()) {
            if (def.section != section)
                continue;
            const auto it = fields.find(def.setting);
            // A setting with no value is left out, and a later parse reports it as missing.
            if (it == fields.end())
                continue;
            if (def.setting == pages::SettingId::Password && !withPassword) {
                // The comment stands where the key would be; the key stays absent, and
                // ParseProfile does not count a missing password as a problem.
                out += "# password: not here, so apply keeps the instrument's own; read --with-password writes it\n";
                continue;
            }
            out += def.key + " = " + ValueText(def, it->second) + "\n";
        }
    }
    return out;
}

std::string DescribeField(const Profile& profile, const std::string& sourceName, pages::SettingId setting,
                          const std::string& what)
{
    const KeyDef* def = FindField(setting);
    const auto line = profile.lines.find(setting);
    // A setting with no recorded line gets the file name alone; one with no key gets no section
    // and key part.
    std::string out = At(sourceName, line != profile.lines.end() ? static_cast<std::size_t>(line->second) : 0);
    if (def) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
        // "literal" + std::string at -O2.
        out += '[';
        out += SectionName(def->section);
        out += "] ";
        out += def->key;
        out += ": ";
    }
    return out + what;
}

}  // namespace limer::cli
