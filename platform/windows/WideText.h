#pragma once
// Bytes in a code page to UTF-16 and back, as Windows converts them. Strict:
// an invalid byte sequence, or a character that has no bytes of its own in
// the code page (which Windows would replace or approximate), gives none.
// Lenient: Windows' own replacement characters stand in for those.

#include <optional>
#include <string>
#include <string_view>

namespace kw {

enum class Conversion { Strict, Lenient };

std::optional<std::wstring> WideFromCodePage(std::string_view bytes, unsigned codePage, Conversion conversion);
std::optional<std::string> CodePageFromWide(std::wstring_view wide, unsigned codePage, Conversion conversion);

} // namespace kw
