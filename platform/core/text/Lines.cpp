/*
 * Splits at each LF and drops one CR before it or before the end: "a\r\r\n" gives "a\r", and an LF
 * at the very end adds no empty last line.
 */
#include "platform/core/text/Lines.h"

namespace kw {

std::vector<std::string_view> SplitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace kw
