#pragma once
// Starting a program that outlives its starter: in a session of its own,
// with no input and nothing of the starter's signal state, and never waited
// for. The terminal that runs a build script and the desktop's document
// opener start this way.

#include <string>
#include <vector>

namespace kw {

// Starts words[0] (a path) with words as its arguments. True when the
// program was executed; false when it could not be (no such file, no right
// to run it, no process to be had).
bool StartDetached(std::vector<std::string> words);

} // namespace kw
