#pragma once
// Folder and file names between the program's strings, which are bytes in the
// system's ANSI code page (what the edits show, the registry keeps and the
// build script holds), and std::filesystem::path. On Windows a path is
// UTF-16 and the standard library's narrow conversions are UTF-8, not the
// ANSI code page, so nothing converts through path::string() or path(string).
// On POSIX both are the same bytes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

std::filesystem::path PathFromAnsi(std::string_view ansi);

// The name's bytes in the ANSI code page; none when a character of it has
// none there (a user folder named in another script than the system's).
std::optional<std::string> AnsiFromPath(const std::filesystem::path& path);

// The name for a message: characters the ANSI code page lacks show as the
// system's replacement ("?").
std::string AnsiForDisplay(const std::filesystem::path& path);

// The folder an environment variable names, read as the system keeps it
// (on Windows in UTF-16, so no character is lost on the way); none when the
// variable is unset or empty.
std::optional<std::filesystem::path> EnvironmentFolder(const char* name);

} // namespace kw
