#pragma once
// The bytes of kestrelwork-forward.exe: a toolchain wrapper on Windows is a
// copy of it under the name the build script calls.

#include <string_view>

namespace kw {

std::string_view ForwarderProgram();

} // namespace kw
