// A reader of the small part of the udev rule language our access rule
// uses, and the check that every rule in a file grants the seat access to
// our instruments and to nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace limer::packaging {

struct RuleKey {
    std::string key;  // KERNEL, ATTRS, TAG, MODE, ...
    std::string attr;  // idVendor for ATTRS{idVendor}; empty otherwise
    std::string op;  // ==, !=, =, +=, -=, :=
    std::string value;
};

// One rule line as udev splits it: comma-separated KEY[{attr}] OP "value".
// Returns nothing and says why when the line is malformed.
std::optional<std::vector<RuleKey>> ParseRuleLine(std::string_view line, std::string* error);

// Every problem found in the text of a rules file, one line each, prefixed
// with the line number; empty when the file is what we ship.
std::vector<std::string> CheckAccessRules(std::string_view text);

}  // namespace limer::packaging
