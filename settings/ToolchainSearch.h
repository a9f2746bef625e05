#pragma once
// What "AutoConfig Module" knows about toolchains: where it looks for them,
// how it checks a candidate by running it, which folders it takes from the
// compiler's own answers, and in which order it offers what it found. The
// running itself goes through ProgramRunner, so that the dialog can run the
// candidates with a time limit and this unit stays free of any toolkit.

#include "platform/core/ProgramRunner.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kw {

enum class ToolchainTarget { PC, GP2X };

struct ToolchainCandidate {
    // "" for the PC; for the GP2X the prefix of the program names,
    // "arm-linux-" being the one the build script calls.
    std::string prefix;
    std::filesystem::path folder;      // where its programs lie
    std::filesystem::path cxxProgram;  // the C++ driver
    std::filesystem::path cProgram;    // the C driver
    std::string version;               // as -dumpversion answers
    std::string machine;               // as -dumpmachine answers
    std::filesystem::path includeFolder;  // empty when the compiler named none
    std::filesystem::path libFolder;
    // False for compilers whose programs build for ARM but do not run on a
    // GP2X (another kernel and ABI).
    bool runsOnGp2x = true;

    // The C++ driver's file name, as the list shows it.
    std::string Name() const;
    // What the pick list adds to the name; empty for most.
    std::string Note() const;
    // Whether the build script can call its programs by their own names.
    bool NeedsWrappers() const;
};

struct RejectedCandidate {
    std::filesystem::path program;
    std::string reason;
};

struct ToolchainSearchResult {
    std::vector<ToolchainCandidate> found;  // the best first
    std::vector<RejectedCandidate> rejected;
};

// Searches the folders on PATH and the usual install folders for the
// target's toolchains and checks each by running it.
ToolchainSearchResult SearchToolchains(ToolchainTarget target, ProgramRunner& runner);

// Whether the user picks from a list: when there is more than one, or the
// only one comes with something to know first.
bool OffersAChoice(const ToolchainSearchResult& result);

// The folder to fill in as the compiler folder: the candidate's own, or for
// one that NeedsWrappers() a folder of wrappers under the user's data folder,
// named after its prefix, made or brought up to date now. A folder of that
// name that wraps another toolchain is kept; a number is added to the name.
// Raises Exception when the wrappers cannot be written.
std::filesystem::path CompilerFolderFor(const ToolchainCandidate& candidate);

// The message shown when nothing was found: what was searched for, where,
// why candidates were turned down, and how to get a toolchain.
std::string NoToolchainMessage(ToolchainTarget target, const ToolchainSearchResult& result);

// What to tell the user after filling in `folders` when some of them hold
// a blank: the build script passes folders unquoted, so such a folder
// splits the compile line. Empty when none does.
std::string BlankFolderWarning(const std::vector<std::filesystem::path>& folders);

// The SDL switches of the PC (sdl2-config, else pkg-config sdl2), or of the
// GP2X toolchain in `compilerFolder` (its own sdl-config, there or in the
// usr/bin of the sysroot that `includeFolder` lies in). Nothing when no SDL
// answers.
std::optional<std::string> SdlSwitches(ToolchainTarget target, const std::filesystem::path& compilerFolder,
                                       const std::filesystem::path& includeFolder, ProgramRunner& runner);

// The fixed install folders ("/opt/devkitGP2X/bin", "C:\devkitGP2X\bin")
// lie under this root: "/" on POSIX, the system drive on Windows.
std::filesystem::path SystemFolderRoot();

// While alive, SystemFolderRoot() is `root`: tests and benchmarks put the
// install folders somewhere of their own.
class ScopedSystemFolderRoot {
public:
    explicit ScopedSystemFolderRoot(std::filesystem::path root);
    ~ScopedSystemFolderRoot();
    ScopedSystemFolderRoot(const ScopedSystemFolderRoot&) = delete;
    ScopedSystemFolderRoot& operator=(const ScopedSystemFolderRoot&) = delete;

private:
    std::optional<std::filesystem::path> previous_;
};

} // namespace kw
