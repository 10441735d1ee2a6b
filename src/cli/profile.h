// The profile: a TOML file that holds what the window's pages would hold for
// one instrument, section by section, in the units the window shows. Each
// section is a page's settings under their keys (pages/settings.h); values
// are kept as the page logic takes and hands them back (numbers as raw
// values, list entries, flags, texts), so that reading and applying go
// through the page logic unchanged.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pages/settings.h"

namespace limer::cli {

enum class Section { Logger, WiFi, Calibration, Instrument };

inline constexpr const char* kProfileFormat = "limer-profile";
inline constexpr int kProfileVersion = 1;

std::string_view SectionName(Section section);
std::optional<Section> SectionNamed(std::string_view name);

// A section's values, by setting.
using Fields = pages::SettingValues;

// A mistake found in a profile: its line, and what to say ("FILE:LINE: what").
struct ProfileProblem {
    int line = 0;
    std::string text;
};

struct Profile {
    // A setting in unusable has no value here: a problem names it.
    std::map<Section, Fields> sections;
    std::map<pages::SettingId, int> lines;  // setting -> line in the file it came from
    std::map<Section, int> sectionLines;  // the line of each section's header
    std::vector<ProfileProblem> problems;
    std::set<pages::SettingId> unusable;  // missing, or of a value no setting takes
    // The USB serial of the instrument the profile was read from; written
    // with [calibration] and [instrument], which belong to it alone.
    std::optional<std::string> serial;
    int serialLine = 0;
};

// The section and key of a setting; nullopt for settings no profile holds.
struct KeyRef {
    Section section;
    std::string key;
};
std::optional<KeyRef> KeyOfField(pages::SettingId setting);
// Every setting a section holds, in the order the profile lists them.
std::vector<pages::SettingId> SectionFields(Section section);

// A profile that cannot be used; what() names the file, line, section and key.
class ProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No profile is larger; a file that is, is refused before it is read whole.
inline constexpr std::size_t kMaxProfileBytes = 1 << 20;

// Parses the text of a profile (sourceName names it in errors). A text that
// is no profile at all (TOML syntax, no format or version) throws
// ProfileError. Unknown sections and keys, values that are not of the key's
// kind and missing keys are each a problem of the profile, which is then
// only checked, never applied; a [wifi] section without its password is
// whole (the instrument's own is kept).
Profile ParseProfile(std::string_view text, const std::string& sourceName);
// Reads the file, at most kMaxProfileBytes, and parses it; a file that
// cannot be read throws ProfileError with the system's reason.
Profile LoadProfile(const std::string& path);

// The profile as TOML. The network password is written only when asked.
std::string WriteProfile(const Profile& profile, bool withPassword, const std::string& headerComment);

// "FILE:LINE: [section] key: what" for a setting of a parsed profile.
std::string DescribeField(const Profile& profile, const std::string& sourceName, pages::SettingId setting,
                          const std::string& what);

}  // namespace limer::cli
