/*
 * Each comparison lowers both bytes with ToLowerAscii and compares spans of equal length.
 */
#include "platform/core/text/AsciiCase.h"

#include <algorithm>

namespace kw {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return ToLowerAscii(x) == ToLowerAscii(y); });
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    // The size is checked first so that substr never cuts more than the text has; an empty prefix
    // always matches.
    return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace kw
