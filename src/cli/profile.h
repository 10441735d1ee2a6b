// The profile: a TOML file that holds what the window's pages would hold for
// one instrument, section by section, in the units the window shows. Values
// are kept as the pages' field values (texts, list entries, check states)
// under the pages' object names, so that reading and applying go through the
// page logic unchanged.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pages/op_result.h"

namespace limer::cli {

enum class Section { Logger, WiFi, Calibration, Instrument };

inline constexpr const char* kProfileFormat = "limer-profile";
inline constexpr int kProfileVersion = 1;

std::string_view SectionName(Section section);
std::optional<Section> SectionNamed(std::string_view name);

// Field values by object name, as the page holds them.
using Fields = std::map<std::string, pages::FieldValue>;

// A mistake found in a profile: its line, and what to say ("FILE:LINE: what").
struct ProfileProblem {
    int line = 0;
    std::string text;
};

struct Profile {
    // Only the sections whose every key could be taken; the others are in
    // problems.
    std::map<Section, Fields> sections;
    std::map<std::string, int> lines;  // object name -> line in the file it came from
    std::map<Section, int> sectionLines;  // the line of each section's header
    std::vector<ProfileProblem> problems;
    // The USB serial of the instrument the profile was read from; written
    // with [calibration] and [instrument], which belong to it alone.
    std::optional<std::string> serial;
    int serialLine = 0;
};

// The section and key of a page field; nullopt for fields no profile holds.
struct KeyRef {
    Section section;
    std::string key;
};
std::optional<KeyRef> KeyOfField(const std::string& objectName);
// Every field a section holds, in the order the profile lists them.
std::vector<std::string> SectionFields(Section section);

// A profile that cannot be used; what() names the file, line, section and key.
class ProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No profile is larger; a file that is, is refused before it is read whole.
inline constexpr std::size_t kMaxProfileBytes = 1 << 20;

// Parses the text of a profile (sourceName names it in errors). A text that
// is no profile at all (TOML syntax, no format or version) throws
// ProfileError. Unknown sections and keys, values of the wrong type and
// missing keys are each a problem of the profile; a [wifi] section without
// its password is whole (the instrument's own is kept).
Profile ParseProfile(std::string_view text, const std::string& sourceName);
// Reads the file, at most kMaxProfileBytes, and parses it; a file that
// cannot be read throws ProfileError with the system's reason.
Profile LoadProfile(const std::string& path);

// The profile as TOML. The network password is written only when asked.
std::string WriteProfile(const Profile& profile, bool withPassword, const std::string& headerComment);

// "FILE:LINE: [section] key: what" for a field of a parsed profile.
std::string DescribeField(const Profile& profile, const std::string& sourceName, const std::string& objectName,
                          const std::string& what);

}  // namespace limer::cli
