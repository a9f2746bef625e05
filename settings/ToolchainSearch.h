#pragma once
// What "AutoConfig Module" knows about toolchains: where it looks for them,
// how it checks a candidate by running it, which folders it takes from the
// compiler's own answers, and in which order it offers what it found. The
// running itself goes through ProgramRunner, so that the dialog can run the
// candidates with a time limit, a bound on their answers and a way to stop,
// without waiting on its own thread, and this unit stays free of any toolkit.
// Where to look on each system lies in platform/ (ToolchainPlaces.h).

#include "platform/core/ProgramRunner.h"
#include "platform/core/ToolchainPlaces.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kw {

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

// What "AutoConfig Module" fills in for a candidate.
struct FilledFolders {
    std::filesystem::path compiler;
    std::filesystem::path include;  // empty when the compiler named none
    std::filesystem::path lib;
    // Those of the three that still hold a blank: no other name could be made.
    std::vector<std::filesystem::path> withBlank;
    // Where the wrapper folders lie, when it could be known.
    std::filesystem::path linkFolder;
};

// The folders to fill in: the candidate's own, except that
// - one that NeedsWrappers() gets a folder of wrappers under the user's data
//   folder, named after its prefix, made or brought up to date now;
// - the build script passes folders unquoted, so a folder that holds a blank
//   is filled in by another name of it: its short name where the system
//   keeps one, else for the compiler folder wrappers (as above) and for the
//   include and library folders links in that same wrapper folder.
// A wrapper folder of that name that serves another toolchain is kept; a
// number is added to the name. Raises Exception when wrappers that the
// candidate cannot do without cannot be written.
FilledFolders FoldersToFillIn(const ToolchainCandidate& candidate);

// Why a folder cannot be filled in: its name has characters that the system's
// ANSI code page, in which the settings and the build script are kept, cannot
// write (and the system keeps no short name of it that could). FoldersToFillIn
// raises Exception with it rather than fill in a damaged name.
std::string UnwritableFolderMessage(const std::filesystem::path& folder);

// The message shown when nothing was found: what was searched for, where,
// why candidates were turned down, and how to get a toolchain.
std::string NoToolchainMessage(ToolchainTarget target, const ToolchainSearchResult& result);

// What to tell the user when some of the folders filled in still hold a
// blank, which splits the script's compile line, and what to do that works.
// Empty when none does.
std::string BlankFolderWarning(const FilledFolders& filled);

// The SDL switches of the PC (sdl2-config, else pkg-config sdl2), or of the
// GP2X toolchain in `compilerFolder` (its own sdl-config, there or in the
// usr/bin of the sysroot that `includeFolder` lies in). Nothing when no SDL
// answers.
std::optional<std::string> SdlSwitches(ToolchainTarget target, const std::filesystem::path& compilerFolder,
                                       const std::filesystem::path& includeFolder, ProgramRunner& runner);

} // namespace kw
