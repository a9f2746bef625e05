#include "settings/ToolchainSearch.h"

#include "platform/core/SearchPath.h"
#include "platform/core/ToolchainWrappers.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string_view>

namespace kw {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> RootOverride;

#ifdef _WIN32
constexpr std::string_view ProgramSuffix = ".exe";
#else
constexpr std::string_view ProgramSuffix = "";
#endif

// ----- this machine -----

// The processor this program was built for, as GCC's target names spell it.
constexpr std::string_view HostArchitecture()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__i386__) || defined(_M_IX86)
    return "i686";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "aarch64";
#elif defined(__arm__)
    return "arm";
#else
    return "";
#endif
}

// A word that the target names of compilers for this system carry.
constexpr std::string_view HostSystem()
{
#if defined(_WIN32)
    return "mingw";
#elif defined(__linux__)
    return "linux";
#else
    return "";
#endif
}

std::string_view Architecture(std::string_view machine)
{
    return machine.substr(0, machine.find('-'));
}

bool IsX86(std::string_view architecture)
{
    return architecture.size() == 4 && architecture[0] == 'i' && architecture.substr(2) == "86";
}

bool BuildsForThisMachine(std::string_view machine)
{
    const std::string_view architecture = Architecture(machine);
    const bool sameProcessor =
        architecture == HostArchitecture() || (IsX86(architecture) && IsX86(HostArchitecture()));
    return sameProcessor && machine.find(HostSystem()) != std::string_view::npos;
}

// ARM, but not 64-bit ARM, whose programs a GP2X cannot run at all.
bool BuildsForArm(std::string_view machine)
{
    return Architecture(machine).starts_with("arm");
}

// ----- where to look -----

// A folder to look in: fixed ones lie under the system folder root and may
// hold one "*", for a folder named after a version.
struct Place {
    enum class Kind { Fixed, SearchPath, Environment } kind;
    const char* where;  // the fixed folder, or the variable whose bin folder to look in
};

struct Family {
    ToolchainTarget target;
    const char* prefix;
    bool runsOnGp2x;
    std::vector<Place> places;
};

using Kind = Place::Kind;

// In the order they are offered: for the GP2X, devkitGP2X's naming first, as
// the build script calls it; Debian's EABI compiler last.
const std::vector<Family>& Families()
{
    static const std::vector<Family> families = {
#ifdef _WIN32
        {ToolchainTarget::PC, "", true,
         {{Kind::SearchPath, ""}, {Kind::Fixed, "msys64/ucrt64/bin"}, {Kind::Fixed, "msys64/mingw64/bin"},
          {Kind::Fixed, "msys64/clang64/bin"}, {Kind::Fixed, "mingw64/bin"}, {Kind::Fixed, "MinGW/bin"},
          {Kind::Fixed, "TDM-GCC-64/bin"}, {Kind::Fixed, "Program Files/mingw-w64/*/mingw64/bin"}}},
        {ToolchainTarget::GP2X, "arm-linux-", true,
         {{Kind::Environment, "DEVKITGP2X"}, {Kind::Fixed, "devkitGP2X/bin"}, {Kind::SearchPath, ""}}},
#else
        {ToolchainTarget::PC, "", true,
         {{Kind::SearchPath, ""}, {Kind::Fixed, "usr/local/bin"}, {Kind::Fixed, "usr/bin"}}},
        {ToolchainTarget::GP2X, "arm-linux-", true,
         {{Kind::Environment, "DEVKITGP2X"}, {Kind::Fixed, "usr/local/devkitPro/devkitGP2X/bin"},
          {Kind::Fixed, "opt/devkitGP2X/bin"}, {Kind::SearchPath, ""}}},
#endif
        {ToolchainTarget::GP2X, "arm-open2x-linux-", true, {{Kind::Fixed, "opt/open2x/*/bin"}}},
        {ToolchainTarget::GP2X, "arm-gp2x-linux-", true, {{Kind::Fixed, "gp2xsdk/Tools/bin"}, {Kind::SearchPath, ""}}},
        {ToolchainTarget::GP2X, "gp2x-", true, {{Kind::Fixed, "usr/local/gp2xdev/bin"}}},
        {ToolchainTarget::GP2X, "arm-linux-gnueabi-", false, {{Kind::SearchPath, ""}}},
    };
    return families;
}

std::string Describe(const Place& place)
{
    switch (place.kind) {
    case Kind::SearchPath:
        return "the folders on PATH";
    case Kind::Environment:
        return std::string("$") + place.where + "/bin";
    case Kind::Fixed:
        break;
    }
    return (SystemFolderRoot() / place.where).make_preferred().string();
}

// The folders a fixed place names: itself, or for a "*" every folder there,
// the highest name (the newest version) first.
std::vector<fs::path> Expand(const fs::path& root, std::string_view where)
{
    const std::size_t star = where.find('*');
    if (star == std::string_view::npos)
        return {root / where};
    const fs::path parent = root / where.substr(0, star);
    const std::string_view rest = where.substr(std::min(where.size(), star + 2));
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator entry(parent, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code notFolder;
        if (entry->is_directory(notFolder))
            folders.push_back(entry->path() / rest);
    }
    std::sort(folders.begin(), folders.end(), std::greater<>());
    return folders;
}

std::vector<fs::path> Folders(const Place& place)
{
    switch (place.kind) {
    case Kind::SearchPath: {
        // Only absolute entries: a folder filled in must not depend on where
        // the program happened to be started.
        std::vector<fs::path> folders;
        for (const fs::path& folder : SearchPathFolders()) {
            if (folder.is_absolute())
                folders.push_back(folder);
        }
        return folders;
    }
    case Kind::Environment: {
        const char* value = std::getenv(place.where);
        if (!value || !*value)
            return {};
        return {fs::path(value) / "bin"};
    }
    case Kind::Fixed:
        break;
    }
    return Expand(SystemFolderRoot(), place.where);
}

bool IsProgramFile(const fs::path& file)
{
    std::error_code error;
    return fs::is_regular_file(file, error);
}

// The same folder reached twice (through a link, or listed twice on PATH)
// is offered once, under the name it was first met by.
std::string Identity(const fs::path& program)
{
    std::error_code error;
    const fs::path real = fs::canonical(program, error);
    return (error ? program.lexically_normal() : real).string();
}

// ----- asking the compiler -----

std::string FirstLine(const std::string& output)
{
    std::string line = output.substr(0, output.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

std::string Problem(const ProgramAnswer& answer)
{
    switch (answer.ending) {
    case ProgramAnswer::Ending::Answered:
        return "gave no answer";
    case ProgramAnswer::Ending::Failed:
        return "failed with exit code " + std::to_string(answer.exitCode);
    case ProgramAnswer::Ending::Crashed:
        return "crashed";
    case ProgramAnswer::Ending::TimedOut:
        return "did not answer within " + std::to_string(ProbeTimeLimitMilliseconds / 1000) + " seconds";
    case ProgramAnswer::Ending::NotStarted:
        break;
    }
    return "could not be started";
}

// One question; the first line of the answer, or why there was none.
struct Reply {
    std::optional<std::string> line;
    std::string problem;
};

Reply Ask(ProgramRunner& runner, const fs::path& program, const std::string& question)
{
    const ProgramAnswer answer = runner.Run(program, {question});
    if (answer.ending == ProgramAnswer::Ending::Answered)
        return {FirstLine(answer.output), {}};
    return {std::nullopt, "-" + question.substr(1) + " " + Problem(answer)};
}

// Splits a search list at the system's separator, each folder normalised
// and without a trailing separator.
std::vector<fs::path> SearchList(std::string_view list)
{
#ifdef _WIN32
    constexpr char separator = ';';
#else
    constexpr char separator = ':';
#endif
    std::vector<fs::path> folders;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(separator, start), list.size());
        fs::path folder = fs::path(list.substr(start, end - start)).lexically_normal();
        if (!folder.empty() && !folder.has_filename() && folder != folder.root_path())
            folder = folder.parent_path();
        if (!folder.empty())
            folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

// "libraries: =/a:/b" out of -print-search-dirs.
std::vector<fs::path> SearchDirs(const std::string& output, std::string_view label)
{
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        std::string_view line(output.data() + at, end - at);
        if (line.starts_with(label)) {
            line.remove_prefix(label.size());
            while (!line.empty() && (line.front() == ' ' || line.front() == '='))
                line.remove_prefix(1);
            while (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            return SearchList(line);
        }
        at = end + 1;
    }
    return {};
}

bool IsFolder(const fs::path& folder)
{
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder, error);
}

// The library folder that holds the C library the compiler links with: the
// first one on its own search list that holds it, as the linker finds it.
fs::path LibraryFolder(const std::vector<fs::path>& libraries)
{
    for (const fs::path& folder : libraries) {
        for (const char* library : {"libc.so", "libc.a", "libmingw32.a"}) {
            if (IsProgramFile(folder / library))
                return folder;
        }
    }
    for (const fs::path& folder : libraries) {
        if (IsFolder(folder))
            return folder;
    }
    return {};
}

// The include folder beside that library folder (prefix/lib and
// prefix/include, or prefix/lib/MACHINE and prefix/include).
fs::path IncludeFolderBeside(const fs::path& libFolder)
{
    fs::path above = libFolder;
    for (int level = 0; level < 2 && above.has_relative_path(); ++level) {
        above = above.parent_path();
        if (IsFolder(above / "include"))
            return above / "include";
    }
    return {};
}

// Include and library folders from the compiler's own answers: a real
// sysroot's usr/include and usr/lib; otherwise where its search list finds
// the C library, and the include folder beside it, or its own.
void FillFolders(ProgramRunner& runner, ToolchainCandidate& candidate)
{
    const Reply sysroot = Ask(runner, candidate.cxxProgram, "-print-sysroot");
    // "/" is no sysroot of its own: Debian's cross compilers answer it and
    // keep their C library under /usr/MACHINE, not in /usr/include.
    if (sysroot.line && !sysroot.line->empty()) {
        const fs::path root = fs::path(*sysroot.line).lexically_normal();
        if (root.has_relative_path()) {
            for (const char* usr : {"usr", ""}) {
                if (IsFolder(root / usr / "include") && IsFolder(root / usr / "lib")) {
                    candidate.includeFolder = (root / usr / "include").lexically_normal();
                    candidate.libFolder = (root / usr / "lib").lexically_normal();
                    return;
                }
            }
        }
    }
    const ProgramAnswer dirs = runner.Run(candidate.cxxProgram, {"-print-search-dirs"});
    if (dirs.ending != ProgramAnswer::Ending::Answered)
        return;
    candidate.libFolder = LibraryFolder(SearchDirs(dirs.output, "libraries:"));
    if (!candidate.libFolder.empty())
        candidate.includeFolder = IncludeFolderBeside(candidate.libFolder);
    if (candidate.includeFolder.empty()) {
        const std::vector<fs::path> install = SearchDirs(dirs.output, "install:");
        if (!install.empty() && IsFolder(install.front() / "include"))
            candidate.includeFolder = install.front() / "include";
    }
}

std::optional<ToolchainCandidate> Check(ProgramRunner& runner, const Family& family, const fs::path& folder,
                                        const fs::path& cxx, const fs::path& c, std::vector<RejectedCandidate>& rejected)
{
    ToolchainCandidate candidate{family.prefix, folder, cxx, c, {}, {}, {}, {}, family.runsOnGp2x};
    const Reply machine = Ask(runner, cxx, "-dumpmachine");
    if (!machine.line || machine.line->empty()) {
        rejected.push_back({cxx, machine.line ? "-dumpmachine gave no answer" : machine.problem});
        return std::nullopt;
    }
    candidate.machine = *machine.line;
    if (family.target == ToolchainTarget::PC && !BuildsForThisMachine(candidate.machine)) {
        rejected.push_back({cxx, "builds programs for " + candidate.machine + ", not for this computer"});
        return std::nullopt;
    }
    if (family.target == ToolchainTarget::GP2X && !BuildsForArm(candidate.machine)) {
        rejected.push_back({cxx, "builds programs for " + candidate.machine + ", not for an ARM processor"});
        return std::nullopt;
    }
    const Reply version = Ask(runner, cxx, "-dumpversion");
    if (!version.line || version.line->empty()) {
        rejected.push_back({cxx, version.line ? "-dumpversion gave no answer" : version.problem});
        return std::nullopt;
    }
    candidate.version = *version.line;
    FillFolders(runner, candidate);
    return candidate;
}

std::string Program(const Family& family, const char* driver)
{
    return family.prefix + std::string(driver) + std::string(ProgramSuffix);
}

} // namespace

std::string ToolchainCandidate::Name() const
{
    return cxxProgram.filename().string();
}

std::string ToolchainCandidate::Note() const
{
    return runsOnGp2x ? std::string() : "builds for ARM Linux: its programs do not run on a GP2X";
}

bool ToolchainCandidate::NeedsWrappers() const
{
    return !prefix.empty() && prefix != "arm-linux-";
}

bool OffersAChoice(const ToolchainSearchResult& result)
{
    return result.found.size() > 1 || (result.found.size() == 1 && !result.found.front().Note().empty());
}

fs::path CompilerFolderFor(const ToolchainCandidate& candidate)
{
    if (!candidate.NeedsWrappers())
        return candidate.folder;
    const std::vector<WrappedProgram> programs = {{"arm-linux-gcc", candidate.cProgram},
                                                  {"arm-linux-g++", candidate.cxxProgram}};
    const fs::path root = ToolchainWrapperRoot();
    const std::string name = candidate.prefix.substr(0, candidate.prefix.size() - 1);
    for (int number = 1;; ++number) {
        const fs::path folder = root / (number == 1 ? name : name + "-" + std::to_string(number));
        if (HoldsWrappersOrNothing(folder, programs)) {
            WriteToolchainWrappers(folder, programs);
            return folder;
        }
    }
}

ToolchainSearchResult SearchToolchains(ToolchainTarget target, ProgramRunner& runner)
{
    ToolchainSearchResult result;
    std::set<std::string> met;
    for (const Family& family : Families()) {
        if (family.target != target)
            continue;
        for (const Place& place : family.places) {
            for (const fs::path& folder : Folders(place)) {
                const fs::path cxx = folder / Program(family, "g++");
                const fs::path c = folder / Program(family, "gcc");
                if (!IsProgramFile(cxx) || !IsProgramFile(c) || !met.insert(Identity(cxx)).second)
                    continue;
                if (auto candidate = Check(runner, family, folder, cxx, c, result.rejected))
                    result.found.push_back(std::move(*candidate));
            }
        }
    }
    return result;
}

std::string NoToolchainMessage(ToolchainTarget target, const ToolchainSearchResult& result)
{
    std::string text;
    if (target == ToolchainTarget::PC) {
        text = "AutoConfig Module found no C and C++ compiler for this computer.\n\nIt looked for " +
               Program(Families().front(), "g++") + " and " + Program(Families().front(), "gcc") +
               " side by side in ";
    } else {
        text = "AutoConfig Module found no cross compiler for the GP2X.\n\nIt looked for ";
    }
    for (const Family& family : Families()) {
        if (family.target != target)
            continue;
        std::string places;
        for (const Place& place : family.places)
            places += (places.empty() ? "" : ", ") + Describe(place);
        if (target == ToolchainTarget::GP2X)
            text += "\n- " + Program(family, "g++") + " and " + Program(family, "gcc") + " in ";
        text += places;
    }
    text += target == ToolchainTarget::PC ? ".\n" : "\n";
    if (!result.rejected.empty()) {
        text += "\nFound, but not usable:";
        for (const RejectedCandidate& rejected : result.rejected)
            text += "\n- " + rejected.program.string() + ": " + rejected.reason;
        text += "\n";
    }
#ifdef _WIN32
    if (target == ToolchainTarget::PC)
        text += "\nTo get one, install MinGW-w64, for example MSYS2's (in its shell: "
                "pacman -S mingw-w64-ucrt-x86_64-gcc), then press AutoConfig Module again.";
    else
        text += "\nTo get one, install devkitGP2X into C:\\devkitGP2X (or set DEVKITGP2X to the folder you "
                "installed it in), then press AutoConfig Module again.";
#else
    if (target == ToolchainTarget::PC)
        text += "\nTo get one: sudo apt install g++\nthen press AutoConfig Module again.";
    else
        text += "\nTo get one, install devkitGP2X into /opt/devkitGP2X (or set DEVKITGP2X to the folder you "
                "installed it in). To build ARM programs that do not run on a GP2X:\n"
                "sudo apt install gcc-arm-linux-gnueabi g++-arm-linux-gnueabi\n"
                "Then press AutoConfig Module again.";
#endif
    return text;
}

std::string BlankFolderWarning(const std::vector<fs::path>& folders)
{
    std::string listed;
    for (const fs::path& folder : folders) {
        const std::string text = fs::path(folder).make_preferred().string();
        if (text.find_first_of(" \t") != std::string::npos)
            listed += "\n- " + text;
    }
    if (listed.empty())
        return {};
    return "AutoConfig Module filled in folders that hold a blank:" + listed +
           "\n\nThe build script passes folders without quotes, so a build would split such a folder into "
           "several words and fail. Install the toolchain in a folder without blanks (for wrappers, set the "
           "data folder to one), then press AutoConfig Module again.";
}

namespace {

// "-I/usr/include/SDL2 -D_REENTRANT\n-lSDL2\n" as one line of switches.
std::optional<std::string> Switches(const ProgramAnswer& answer)
{
    if (answer.ending != ProgramAnswer::Ending::Answered)
        return std::nullopt;
    std::string words;
    std::string word;
    for (const char c : answer.output + '\n') {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty())
                words += (words.empty() ? "" : " ") + word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (words.empty())
        return std::nullopt;
    return words;
}

std::optional<fs::path> OnSearchPath(const std::string& name)
{
    for (const fs::path& folder : SearchPathFolders()) {
        if (folder.is_absolute() && IsProgramFile(folder / name))
            return folder / name;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> SdlSwitches(ToolchainTarget target, const fs::path& compilerFolder,
                                       const fs::path& includeFolder, ProgramRunner& runner)
{
    if (target == ToolchainTarget::PC) {
        if (auto sdl2Config = OnSearchPath("sdl2-config" + std::string(ProgramSuffix))) {
            if (auto switches = Switches(runner.Run(*sdl2Config, {"--cflags", "--libs"})))
                return switches;
        }
        if (auto pkgConfig = OnSearchPath("pkg-config" + std::string(ProgramSuffix)))
            return Switches(runner.Run(*pkgConfig, {"--cflags", "--libs", "sdl2"}));
        return std::nullopt;
    }
    // SDL for the GP2X is SDL 1.2, built for its toolchain; only that
    // toolchain's own sdl-config knows where.
    std::vector<fs::path> places;
    if (compilerFolder.is_absolute())
        places.push_back(compilerFolder / "sdl-config");
    if (includeFolder.is_absolute() && includeFolder.has_relative_path())
        places.push_back(includeFolder.parent_path() / "bin" / "sdl-config");
    for (const fs::path& sdlConfig : places) {
        if (IsProgramFile(sdlConfig))
            return Switches(runner.Run(sdlConfig, {"--cflags", "--libs"}));
    }
    return std::nullopt;
}

fs::path SystemFolderRoot()
{
    if (RootOverride)
        return *RootOverride;
#ifdef _WIN32
    const char* drive = std::getenv("SystemDrive");
    return fs::path((drive && *drive ? std::string(drive) : std::string("C:")) + "\\");
#else
    return "/";
#endif
}

ScopedSystemFolderRoot::ScopedSystemFolderRoot(fs::path root) : previous_(RootOverride)
{
    RootOverride = std::move(root);
}

ScopedSystemFolderRoot::~ScopedSystemFolderRoot()
{
    RootOverride = previous_;
}

} // namespace kw
