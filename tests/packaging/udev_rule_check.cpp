/*
 * Reads udev rule lines into key, attribute, operator and value entries, and checks a rules file
 * as a seat-access rule. Every rule line may use only KERNEL, SUBSYSTEM, ATTRS and TAG. It must
 * match hidraw nodes of the one vendor and one of the listed products, and it must add the uaccess
 * tag. CheckAccessRules walks the text line by line, hands each rule line to ParseRuleLine, and
 * reports each problem with its line number. Only when no line has a problem does it also require
 * a rule for every listed product.
 */
#include "udev_rule_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace limer::packaging {
namespace {

constexpr std::string_view kVendor = "0483";
// The product ids are compared as exact strings against the quoted value, so a 0x prefix or any
// other spelling is not accepted.
constexpr std::array<std::string_view, 2> kProducts = {"9912", "3257"};

// A key is made of upper-case letters and underscores only, so the scan of a key stops at '{', a
// space or an operator.
bool IsKeyChar(char c) { return std::isupper(static_cast<unsigned char>(c)) || c == '_'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Returns the first entry with this key and attribute, so a second KERNEL on the same line is
// never checked. The default empty attribute matches keys written without braces.
const RuleKey* Find(const std::vector<RuleKey>& keys, std::string_view key, std::string_view attr = {})
{
    const auto it =
        std::find_if(keys.begin(), keys.end(), [&](const RuleKey& k) { return k.key == key && k.attr == attr; });
    return it == keys.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::vector<RuleKey>> ParseRuleLine(std::string_view line, std::string* error)
{
    std::vector<RuleKey> keys;
    std::size_t i = 0;
    // The reason carries the 1-based column where reading stopped, which is i + 1 at the point of
    // failure.
    auto fail = [&](std::string why) -> std::optional<std::vector<RuleKey>> {
        if (error)
            *error = std::move(why) + " at column " + std::to_string(i + 1);
        return std::nullopt;
    };
    auto skipSpace = [&] {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
    };

    skipSpace();
    while (i < line.size()) {
        RuleKey k;
        const std::size_t keyStart = i;
        while (i < line.size() && IsKeyChar(line[i]))
            ++i;
        k.key = std::string(line.substr(keyStart, i - keyStart));
        if (k.key.empty())
            return fail("expected a key");
        // An attribute such as ATTRS{idVendor} is stored without its braces; empty braces "{}" are
        // an error.
        if (i < line.size() && line[i] == '{') {
            const std::size_t close = line.find('}', i);
            if (close == std::string_view::npos)
                return fail("unclosed {");
            k.attr = std::string(line.substr(i + 1, close - i - 1));
            if (k.attr.empty())
                return fail("empty attribute name");
            i = close + 1;
        }
        skipSpace();
        // Two-character operators are tried before "=", so that "==" is not read as "=" with a
        // stray "=" left over.
        for (std::string_view op : {"==", "!=", "+=", "-=", ":=", "="}) {
            if (line.substr(i, op.size()) == op) {
                k.op = std::string(op);
                i += op.size();
                break;
            }
        }
        if (k.op.empty())
            return fail("expected an operator after " + k.key);
        skipSpace();
        if (i >= line.size() || line[i] != '"')
            return fail("expected a quoted value for " + k.key);
        // The value runs up to the next '"'; a backslash before a quote is not treated specially.
        const std::size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos)
            return fail("unclosed quote");
        k.value = std::string(line.substr(i + 1, close - i - 1));
        i = close + 1;
        keys.push_back(std::move(k));

        skipSpace();
        // After a value, only the end of the line or a comma may follow, and a comma must be
        // followed by another key.
        if (i >= line.size())
            break;
        if (line[i] != ',')
            return fail("expected a comma");
        ++i;
        skipSpace();
        if (i >= line.size())
            return fail("trailing comma");
    }
    // A line holding only spaces gives no keys and is an error; CheckAccessRules skips blank lines
    // before it gets here.
    if (keys.empty())
        return fail("empty rule");
    return keys;
}

std::vector<std::string> CheckAccessRules(std::string_view text)
{
    std::vector<std::string> problems;
    std::set<std::string> productsCovered;
    int lineNo = 0;
    std::size_t pos = 0;
    // Looping while pos <= size reads a last line that has no '\n'. After a final '\n' it reads
    // one empty line, which is skipped. lineNo also counts blank and comment lines, so the numbers
    // match the file's.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;

        auto problem = [&](const std::string& what) {
            problems.push_back("line " + std::to_string(lineNo) + ": " + what);
        };
        // A trailing backslash would join the next line onto this rule, so such a line is reported
        // and not parsed.
        if (line.back() == '\\') {
            problem("continued lines are not used here");
            continue;
        }
        std::string error;
        const auto keys = ParseRuleLine(line, &error);
        if (!keys) {
            problem(error);
            continue;
        }

        // An unlisted key such as MODE or GROUP is reported, but the other checks still run on the
        // same line, so one line can report several problems.
        const std::set<std::string> allowed = {"KERNEL", "SUBSYSTEM", "ATTRS", "TAG"};
        for (const auto& k : *keys) {
            if (!allowed.count(k.key))
                problem(k.key + " does not belong in the access rule");
        }
        const RuleKey* kernel = Find(*keys, "KERNEL");
        if (!kernel || kernel->op != "==" || kernel->value != "hidraw*")
            problem("no KERNEL==\"hidraw*\"");
        const RuleKey* vendor = Find(*keys, "ATTRS", "idVendor");
        if (!vendor || vendor->op != "==" || vendor->value != kVendor)
            problem("no ATTRS{idVendor}==\"0483\"");
        const RuleKey* product = Find(*keys, "ATTRS", "idProduct");
        // A product counts as covered as soon as its own match is right, even if another check on
        // that line fails.
        if (!product || product->op != "=="
            || std::find(kProducts.begin(), kProducts.end(), product->value) == kProducts.end())
            problem("no ATTRS{idProduct}== one of our products in lower-case hex");
        else
            productsCovered.insert(product->value);
        const RuleKey* tag = Find(*keys, "TAG");
        if (!tag || tag->op != "+=" || tag->value != "uaccess")
            problem("no TAG+=\"uaccess\"");
    }
    // This runs only when no line had a problem, so a broken line does not also bring messages
    // about missing products.
    if (problems.empty()) {
        for (std::string_view p : kProducts) {
            if (!productsCovered.count(std::string(p)))
                problems.push_back("no rule for product " + std::string(p));
        }
    }
    return problems;
}

}  // namespace limer::packaging
