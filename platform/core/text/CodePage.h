#pragma once
// The system's ANSI code page, in which every string of the program and every
// source file is kept: UTF-8 on POSIX, the code page Windows reports on
// Windows. Text inside the program is UTF-8; these turn it into a code
// page's bytes and back, strictly: nothing is guessed or replaced.

#include <optional>
#include <string>
#include <string_view>

namespace kw {

inline constexpr unsigned CodePageWindows1252 = 1252;
inline constexpr unsigned CodePageUtf8 = 65001;

unsigned SystemAnsiCodePage();

// The text of `bytes` in `codePage`, as UTF-8; none when they are not valid
// text in it (or the system does not know the code page).
std::optional<std::string> DecodeCodePage(std::string_view bytes, unsigned codePage);

// The bytes of `utf8` in `codePage`; none when a character has no byte
// sequence of its own there.
std::optional<std::string> EncodeCodePage(std::string_view utf8, unsigned codePage);

// The system's own conversions, for the code pages other than UTF-8 and
// Windows-1252, which the program converts itself. None where the system
// has no code pages (POSIX).
std::optional<std::string> SystemDecodeCodePage(std::string_view bytes, unsigned codePage);
std::optional<std::string> SystemEncodeCodePage(std::string_view utf8, unsigned codePage);

} // namespace kw
