#pragma once
// Splitting a file's bytes into lines, as the registry editor's files and
// batch scripts are read: a line ends at LF or at the end of the bytes, a CR
// right before its LF (or before the end) belongs to the line end, and a CR
// anywhere else stays in the line. A last line without a line end still
// counts; empty bytes have no lines.

#include <string_view>
#include <vector>

namespace kw {

// The views point into `bytes`.
std::vector<std::string_view> SplitLines(std::string_view bytes);

} // namespace kw
