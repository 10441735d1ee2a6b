// What limerctl does differently on POSIX systems and on Windows.
#pragma once

#include <string>
#include <vector>

namespace limer::cli {

// The command line's arguments as UTF-8, the program's name left out.
// Windows passes main() the narrow code page's text, which has no room for
// every name a user may type; there they are taken from the wide command line.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

// Makes the console show the UTF-8 the program writes to std::cout and
// std::cerr (the Russian messages); nothing to do where the terminal takes
// UTF-8 already. Output to a file or a pipe stays UTF-8 bytes.
void UseUtf8Console();

// Writes the profile, replacing the file. When ownerOnly, only the user who
// runs the program may read or change it, even if it existed with wider
// rights before: mode 0600, or on Windows an access list that names that
// user alone and inherits nothing.
bool WriteProfileFile(const std::string& path, const std::string& text, bool ownerOnly);

#if defined(_WIN32)
// The security descriptor an owner-only profile gets, in the system's SDDL
// text: a protected access list with one entry, full access for the user
// this process runs as. Empty when it cannot be built.
std::wstring OwnerOnlyDescriptorText();
#endif

}  // namespace limer::cli
