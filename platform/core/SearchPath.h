#pragma once
// The folders of the program search path, in order, as the system's own
// search walks them: PATH, or the system's default when PATH is unset. An
// empty entry stands for the current directory, as it does there.

#include <filesystem>
#include <vector>

namespace kw {

std::vector<std::filesystem::path> SearchPathFolders();

} // namespace kw
