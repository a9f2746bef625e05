#pragma once
// Wrapper programs for a toolchain whose programs carry other names than
// the ones the build script calls ("arm-linux-g++" and "arm-linux-gcc"):
// each wrapper runs its real program with all its arguments and ends with
// its exit status. They live in a folder of their own per toolchain, under
// the user's data folder, so nothing of the toolchain itself is changed.

#include <filesystem>
#include <optional>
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

// The build script passes folders unquoted, so a folder whose name holds a
// blank needs another name for the script. These make one, in this order.

// The folder's short (8.3) name, where it has one without blanks: on
// Windows where the volume keeps short names; never on POSIX.
std::optional<std::filesystem::path> ShortFolderName(const std::filesystem::path& folder);

// Whether `link` is a link to `folder` already, or nothing by that name.
bool HoldsLinkOrNothing(const std::filesystem::path& link, const std::filesystem::path& folder);

// Makes `link` a symbolic link to the folder `folder`, in place of an older
// link there, making the folder it lies in as needed. False when the system
// cannot make one here (no right to, or a file system without links).
bool LinkFolder(const std::filesystem::path& link, const std::filesystem::path& folder);

// What a user can do when a folder with a blank got no other name, given
// where the links are made (empty when there is no such folder).
std::string BlankFreeNameAdvice(const std::filesystem::path& linkFolder);

} // namespace kw
