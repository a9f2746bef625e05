#pragma once
// The program search path as the system's own search walks it, and the one
// rule for splitting such a list of folders: at ":" on POSIX, at ";" on
// Windows, where an entry may be quoted when it holds one.

#include <filesystem>
#include <string_view>
#include <vector>

namespace kw {

// The entries of a search list in order (PATH, or a compiler's list of its
// folders). On POSIX an empty entry is kept, standing for the current
// directory as it does there; Windows drops empty entries.
std::vector<std::filesystem::path> SearchListFolders(std::string_view list);

// The folders of PATH, or of the system's default when PATH is unset.
std::vector<std::filesystem::path> SearchPathFolders();

// Whether `file` is a program the user may start: on POSIX a regular file
// with the right to execute it, on Windows a regular file.
bool IsProgramFile(const std::filesystem::path& file);

} // namespace kw
