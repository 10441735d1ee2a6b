/*
 * Turns a USB serial number into UTF-8, with "?" standing for one that could not be read.
 */
#include "cli/text.h"

#include "device/utf8.h"

namespace limer::cli {

std::string SerialText(const std::optional<std::u32string>& serial)
{
    if (!serial)
        return "?";
    std::string out;
    for (const char32_t c : *serial)
        AppendUtf8(out, c);
    return out;
}

}  // namespace limer::cli
