// Windows: MinGW-w64 on PATH or where its installers put it, devkitGP2X on
// the system drive, programs ending in ".exe".

#include "platform/core/ToolchainPlaces.h"

#include <cstdlib>

namespace kw {

using Kind = ToolchainPlace::Kind;

// Two families, each listing its places in order: PC with no prefix, starting with PATH and then
// the MSYS2 and other MinGW folders; GP2X with the arm-linux- prefix, starting with DEVKITGP2X and
// ending with PATH.
std::vector<ToolchainFamily> SystemToolchainFamilies()
{
    return {
        {ToolchainTarget::PC, "", true,
         {{Kind::SearchPath, ""}, {Kind::Fixed, "msys64/ucrt64/bin"}, {Kind::Fixed, "msys64/mingw64/bin"},
          {Kind::Fixed, "msys64/clang64/bin"}, {Kind::Fixed, "mingw64/bin"}, {Kind::Fixed, "MinGW/bin"},
          {Kind::Fixed, "TDM-GCC-64/bin"}, {Kind::Fixed, "Program Files/mingw-w64/*/mingw64/bin"}}},
        {ToolchainTarget::GP2X, "arm-linux-", true,
         {{Kind::Environment, "DEVKITGP2X"}, {Kind::Fixed, "devkitGP2X/bin"}, {Kind::SearchPath, ""}}},
    };
}

std::string_view ProgramFileSuffix()
{
    return ".exe";
}

std::string_view HostSystemWord()
{
    return "mingw";
}

// Any target other than PC gets the devkitGP2X hint.
std::string ToolchainInstallHint(ToolchainTarget target)
{
    if (target == ToolchainTarget::PC)
        return "To get one, install MinGW-w64, for example MSYS2's (in its shell: "
               "pacman -S mingw-w64-ucrt-x86_64-gcc), then press AutoConfig Module again.";
    return "To get one, install devkitGP2X into C:\\devkitGP2X (or set DEVKITGP2X to the folder you "
           "installed it in), then press AutoConfig Module again.";
}

std::filesystem::path SystemOwnFolderRoot()
{
    // Falls back to C: when SystemDrive is unset or empty; SystemDrive=D: gives the root D:\.
    const char* drive = std::getenv("SystemDrive");
    return std::filesystem::path((drive && *drive ? std::string(drive) : std::string("C:")) + "\\");
}

} // namespace kw
