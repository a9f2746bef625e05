/*
 * Joins this system's toolchain families with the shared ones, and answers the fixed folders' root
 * through a seam that tests can fill.
 */
#include "platform/core/ToolchainPlaces.h"

#include "platform/core/ScopedOverride.h"

namespace kw {

namespace {

using Kind = ToolchainPlace::Kind;

SystemFolders& OwnFolders()
{
    static SystemFolders folders{SystemOwnFolderRoot()};
    return folders;
}

} // namespace

const std::vector<ToolchainFamily>& ToolchainFamilies()
{
    // Built once, on first call: this system's families first, then the GP2X ones; arm-gp2x looks
    // in its fixed folder before the search path.
    static const std::vector<ToolchainFamily> families = [] {
        std::vector<ToolchainFamily> all = SystemToolchainFamilies();
        all.insert(all.end(), {
            {ToolchainTarget::GP2X, "arm-open2x-linux-", true, {{Kind::Fixed, "opt/open2x/*/bin"}}},
            {ToolchainTarget::GP2X, "arm-gp2x-linux-", true,
             {{Kind::Fixed, "gp2xsdk/Tools/bin"}, {Kind::SearchPath, ""}}},
            {ToolchainTarget::GP2X, "gp2x-", true, {{Kind::Fixed, "usr/local/gp2xdev/bin"}}},
            {ToolchainTarget::GP2X, "arm-linux-gnueabi-", false, {{Kind::SearchPath, ""}}},
        });
        return all;
    }();
    return families;
}

std::filesystem::path SystemFolderRoot()
{
    // OwnFolders, and with it SystemOwnFolderRoot, runs only when no override is live.
    return Seam<SystemFolders>::Current(&OwnFolders).root;
}

} // namespace kw
