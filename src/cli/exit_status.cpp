/*
 * Builds the exit-status block of --help: each status and its meaning, word-wrapped at 96 columns,
 * with continuation lines indented under the first word of the meaning.
 */
#include "cli/exit_status.h"

#include <string_view>

namespace limer::cli {

std::string ExitStatusHelp()
{
    // Wrapped as the help's other text is, under the status's words.
    constexpr std::size_t kWidth = 96;
    std::string out = "Exit status:";
    for (const ExitStatusMeaning& s : kExitStatuses) {
        std::string line = "  " + std::to_string(s.status) + "  ";
        const std::string indent(line.size(), ' ');
        std::string_view words = s.meaning;
        while (!words.empty()) {
            const std::size_t end = words.find(' ');
            const std::string_view word = words.substr(0, end);
            // A line that holds only the indent takes its word anyway, so a word longer than the
            // width stands alone instead of wrapping forever; the trailing space is cut on output.
            if (line.size() + word.size() > kWidth && line.size() > indent.size()) {
                out += "\n" + line.substr(0, line.size() - 1);
                line = indent;
            }
            line += std::string(word) + ' ';
            words = end == std::string_view::npos ? std::string_view{} : words.substr(end + 1);
        }
        out += "\n" + line.substr(0, line.size() - 1);
    }
    return out;
}

}  // namespace limer::cli
