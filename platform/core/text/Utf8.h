#pragma once
// UTF-8, the ANSI code page of the POSIX program: encoding one code point
// and reading one sequence, strictly (no overlong forms, no surrogates,
// nothing past U+10FFFF).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kw {

// Room for the longest sequence.
using Utf8Buffer = std::array<char, 4>;

// The bytes of `c` (at most U+10FFFF), written into `buffer`.
std::string_view EncodeUtf8(char32_t c, Utf8Buffer& buffer);

void AppendUtf8(std::string& out, char32_t c);

// The length of the valid sequence that starts at bytes[at], or 0 when
// none does; `decoded`, when given, receives its code point.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at, char32_t* decoded = nullptr);

bool IsValidUtf8(std::string_view bytes);

} // namespace kw
