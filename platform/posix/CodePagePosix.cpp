// POSIX keeps its strings in UTF-8: that is its ANSI code page, and it has
// no other.

#include "platform/core/text/CodePage.h"

namespace kw {

unsigned SystemAnsiCodePage()
{
    return CodePageUtf8;
}

std::optional<std::string> SystemDecodeCodePage(std::string_view, unsigned)
{
    return std::nullopt;
}

std::optional<std::string> SystemEncodeCodePage(std::string_view, unsigned)
{
    return std::nullopt;
}

} // namespace kw
