#pragma once
// Where "AutoConfig Module" looks for toolchains on this operating system,
// what their programs are called here, and what to tell a user who has
// none. The places both systems share are in ToolchainPlaces.cpp; each
// system's own are in posix/ToolchainPlacesPosix.cpp and
// windows/ToolchainPlacesWindows.cpp, one of which the build takes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

enum class ToolchainTarget { PC, GP2X };

// A folder to look in: a fixed one lies under SystemFolderRoot() and may
// hold one "*", for a folder named after a version.
struct ToolchainPlace {
    enum class Kind { Fixed, SearchPath, Environment } kind;
    const char* where;  // the fixed folder, or the variable whose bin folder to look in
};

// Toolchains whose programs share a prefix ("" for the PC's).
struct ToolchainFamily {
    ToolchainTarget target;
    const char* prefix;
    bool runsOnGp2x;
    std::vector<ToolchainPlace> places;
};

// Every family, in the order its toolchains are offered: this system's own
// first (the PC's, and devkitGP2X's naming, as the build script calls it),
// then the ones all systems share, Debian's EABI compiler last.
const std::vector<ToolchainFamily>& ToolchainFamilies();

// What a program file's name ends in: ".exe" on Windows, nothing on POSIX.
std::string_view ProgramFileSuffix();

// A word that the target names of compilers for this system carry.
std::string_view HostSystemWord();

// How to get a toolchain for `target` here, the closing lines of the
// message that none was found.
std::string ToolchainInstallHint(ToolchainTarget target);

// The root the fixed folders lie under ("/" on POSIX, the system drive on
// Windows). Tests and benchmarks put one of their own in its place with
// ScopedOverride<SystemFolders>.
struct SystemFolders {
    std::filesystem::path root;
};
std::filesystem::path SystemFolderRoot();

// This system's part of the above, for ToolchainPlaces.cpp.
std::vector<ToolchainFamily> SystemToolchainFamilies();
std::filesystem::path SystemOwnFolderRoot();

} // namespace kw
