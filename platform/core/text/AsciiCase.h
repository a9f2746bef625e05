#pragma once
// Comparing names the way Windows does for registry keys, file names and
// command words: ASCII letters match either case, every other byte only
// itself (a UTF-8 "é" never matches "É").

#include <string_view>

namespace kw {

constexpr char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);

} // namespace kw
