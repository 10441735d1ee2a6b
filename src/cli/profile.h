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

struct Profile {
    std::map<Section, Fields> sections;
    std::map<pages::SettingId, int> lines;  // setting -> line in the file it came from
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

// Parses the text of a profile (sourceName names it in errors). Unknown
// sections and keys, values of the wrong type and missing keys are refused.
Profile ParseProfile(std::string_view text, const std::string& sourceName);
Profile LoadProfile(const std::string& path);

// The profile as TOML. The network password is written only when asked.
std::string WriteProfile(const Profile& profile, bool withPassword, const std::string& headerComment);

// "FILE:LINE: [section] key: what" for a setting of a parsed profile.
std::string DescribeField(const Profile& profile, const std::string& sourceName, pages::SettingId setting,
                          const std::string& what);

}  // namespace limer::cli
