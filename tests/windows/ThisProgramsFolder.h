#pragma once
// The folder of the running test program, where the build puts the helper
// programs that the Windows tests start.

#include <filesystem>
#include <string>

#include <windows.h>

namespace kw::test {

inline std::filesystem::path ThisProgramsFolder()
{
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, sizeof self);
    return std::filesystem::path(std::string(self, length)).parent_path();
}

} // namespace kw::test
