#pragma once
// Finding a program the way a POSIX shell does: a name without a slash is
// looked for in each folder of PATH in turn, an empty entry meaning the
// current directory, and the system's standard folders standing in for
// PATH when it is unset.

#include "platform/core/SearchPath.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kw {

// The system's standard program folders (confstr's _CS_PATH), ":"-separated.
std::string StandardProgramFolders();

// The entries of PATH in order, or of the standard folders when it is unset.
std::vector<std::string> SearchFolders();

// Which file a candidate path (folder/name) stands for, if any: the caller
// may accept other spellings than the candidate itself.
using ProgramMatch = std::function<std::optional<std::string>(const std::string& candidate)>;

// The first match of `name` in the folders of PATH; by default the
// candidate itself when it is a program file.
std::optional<std::string> FindOnPath(const std::string& name, const ProgramMatch& match = {});

} // namespace kw
