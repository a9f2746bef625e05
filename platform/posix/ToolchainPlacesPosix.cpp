// POSIX: compilers on PATH or in the usual install folders, programs
// without a suffix, Debian's packages as the way to get one.

#include "platform/core/ToolchainPlaces.h"

namespace kw {

using Kind = ToolchainPlace::Kind;

std::vector<ToolchainFamily> SystemToolchainFamilies()
{
    return {
        {ToolchainTarget::PC, "", true, {{Kind::SearchPath, ""}, {Kind::Fixed, "usr/local/bin"}, {Kind::Fixed, "usr/bin"}}},
        {ToolchainTarget::GP2X, "arm-linux-", true,
         {{Kind::Environment, "DEVKITGP2X"}, {Kind::Fixed, "usr/local/devkitPro/devkitGP2X/bin"},
          {Kind::Fixed, "opt/devkitGP2X/bin"}, {Kind::SearchPath, ""}}},
    };
}

std::string_view ProgramFileSuffix()
{
    return "";
}

std::string_view HostSystemWord()
{
    return "linux";
}

std::string ToolchainInstallHint(ToolchainTarget target)
{
    if (target == ToolchainTarget::PC)
        return "To get one: sudo apt install g++\nthen press AutoConfig Module again.";
    return "To get one, install devkitGP2X into /opt/devkitGP2X (or set DEVKITGP2X to the folder you "
           "installed it in). To build ARM programs that do not run on a GP2X:\n"
           "sudo apt install gcc-arm-linux-gnueabi g++-arm-linux-gnueabi\n"
           "Then press AutoConfig Module again.";
}

std::filesystem::path SystemOwnFolderRoot()
{
    return "/";
}

} // namespace kw
