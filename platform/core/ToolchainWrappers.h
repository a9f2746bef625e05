#pragma once
// Wrapper programs for a toolchain whose programs carry other names than
// the ones the build script calls ("arm-linux-g++" and "arm-linux-gcc"):
// each wrapper runs its real program with all its arguments and ends with
// its exit status. They live in a folder of their own per toolchain, under
// the user's data folder, so nothing of the toolchain itself is changed.

#include <filesystem>
#include <string>
#include <vector>

namespace kw {

struct WrappedProgram {
    std::string name;                // as the build script calls it, e.g. "arm-linux-g++"
    std::filesystem::path realProgram;  // the program it runs
};

// Where the wrapper folders lie: $XDG_DATA_HOME/kestrelwork/toolchains (or
// ~/.local/share/...) on POSIX, %LOCALAPPDATA%\Kestrelwork\toolchains on
// Windows. Raises Exception when the user has no such folder.
std::filesystem::path ToolchainWrapperRoot();

// Whether `folder` holds exactly these wrappers already (or nothing by their names).
bool HoldsWrappersOrNothing(const std::filesystem::path& folder, const std::vector<WrappedProgram>& programs);

// Writes the wrappers into `folder`, made as needed, each replacing an older
// one at once. Raises Exception with a message for the user on failure.
void WriteToolchainWrappers(const std::filesystem::path& folder, const std::vector<WrappedProgram>& programs);

} // namespace kw
