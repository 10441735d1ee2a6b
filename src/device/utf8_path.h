// File names travel through the program as UTF-8 text. A std::string given
// to a file stream is read in the system's narrow code page on Windows,
// which mangles any Cyrillic name; a path made from UTF-8 is right on
// every system.
#pragma once

#include <filesystem>
#include <string>

namespace limer {

inline std::filesystem::path Utf8Path(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace limer
