#include "settings/ToolchainSearch.h"

#include "platform/core/AnsiPath.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SearchPath.h"
#include "platform/core/ToolchainPlaces.h"
#include "platform/core/ToolchainWrappers.h"
#include "platform/core/text/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string_view>

namespace kw {

namespace {

namespace fs = std::filesystem;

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
    return sameProcessor && machine.find(HostSystemWord()) != std::string_view::npos;
}

// ARM, but not 64-bit ARM, whose programs a GP2X cannot run at all.
bool BuildsForArm(std::string_view machine)
{
    return Architecture(machine).starts_with("arm");
}

// ----- where to look -----

using Kind = ToolchainPlace::Kind;

std::string Describe(const ToolchainPlace& place)
{
    switch (place.kind) {
    case Kind::SearchPath:
        return "the folders on PATH";
    case Kind::Environment:
        return std::string("$") + place.where + "/bin";
    case Kind::Fixed:
        break;
    }
    return AnsiForDisplay((SystemFolderRoot() / place.where).make_preferred());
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

std::vector<fs::path> Folders(const ToolchainPlace& place)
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
        const std::optional<fs::path> folder = EnvironmentFolder(place.where);
        if (!folder)
            return {};
        return {*folder / "bin"};
    }
    case Kind::Fixed:
        break;
    }
    return Expand(SystemFolderRoot(), place.where);
}

bool IsRegularFile(const fs::path& file)
{
    std::error_code error;
    return fs::is_regular_file(file, error);
}

// The same folder reached twice (through a link, or listed twice on PATH)
// is offered once, under the name it was first met by.
fs::path::string_type Identity(const fs::path& program)
{
    std::error_code error;
    const fs::path real = fs::canonical(program, error);
    return (error ? program.lexically_normal() : real).native();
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
    case ProgramAnswer::Ending::TooLong:
        return "wrote more than " + std::to_string(ProbeOutputLimitBytes / 1024) + " KiB in answer, and was ended";
    case ProgramAnswer::Ending::Stopped:
        return "was stopped";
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

// A compiler's search list, each folder normalised and without a trailing
// separator.
std::vector<fs::path> SearchList(std::string_view list)
{
    std::vector<fs::path> folders;
    for (const fs::path& entry : SearchListFolders(list)) {
        fs::path folder = entry.lexically_normal();
        if (!folder.empty() && !folder.has_filename() && folder != folder.root_path())
            folder = folder.parent_path();
        if (!folder.empty())
            folders.push_back(folder);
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
            if (IsRegularFile(folder / library))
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
        const fs::path root = PathFromAnsi(*sysroot.line).lexically_normal();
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

std::optional<ToolchainCandidate> Check(ProgramRunner& runner, const ToolchainFamily& family, const fs::path& folder,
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

std::string Program(const ToolchainFamily& family, const char* driver)
{
    return family.prefix + std::string(driver) + std::string(ProgramFileSuffix());
}

} // namespace

std::string ToolchainCandidate::Name() const
{
    return AnsiForDisplay(cxxProgram.filename());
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

namespace {

// The registry and the build script keep folders in the ANSI code page. A
// folder whose name it cannot write goes by its short name, where the
// system keeps one; otherwise it stays as it is and is refused at the end.
fs::path AnsiNamed(const fs::path& folder)
{
    if (folder.empty() || AnsiFromPath(folder))
        return folder;
    if (auto shortName = ShortFolderName(folder); shortName && AnsiFromPath(*shortName))
        return *shortName;
    return folder;
}

bool HoldsBlank(const fs::path& folder)
{
    const fs::path::string_type& name = folder.native();
    return std::any_of(name.begin(), name.end(), [](auto c) { return c == ' ' || c == '\t'; });
}

// The name of the candidate's wrapper folder: its prefix, or for the PC's
// the machine it builds for.
std::string WrapperFolderName(const ToolchainCandidate& candidate)
{
    if (candidate.prefix.empty())
        return candidate.machine.empty() ? std::string("pc") : candidate.machine;
    return candidate.prefix.substr(0, candidate.prefix.size() - 1);
}

// Its drivers under the names the build script calls.
std::vector<WrappedProgram> CalledPrograms(const ToolchainCandidate& candidate)
{
    const std::string called = candidate.prefix.empty() ? "" : "arm-linux-";
    // The wrappers keep the real program's name in the ANSI code page too.
    const fs::path folder = AnsiNamed(candidate.folder);
    return {{called + "gcc", folder / candidate.cProgram.filename()},
            {called + "g++", folder / candidate.cxxProgram.filename()}};
}

// A folder of the wrapper root that is free for this candidate: one that
// holds its wrappers and links already, or nothing by their names. A folder
// that serves another toolchain is kept, and a number added to the name.
fs::path WrapperFolderFor(const ToolchainCandidate& candidate)
{
    const fs::path root = ToolchainWrapperRoot();
    const std::string name = WrapperFolderName(candidate);
    const std::vector<WrappedProgram> programs = CalledPrograms(candidate);
    for (int number = 1;; ++number) {
        const fs::path folder = root / (number == 1 ? name : name + "-" + std::to_string(number));
        if (HoldsWrappersOrNothing(folder, programs) && HoldsLinkOrNothing(folder / "include", candidate.includeFolder) &&
            HoldsLinkOrNothing(folder / "lib", candidate.libFolder))
            return folder;
    }
}

// The folders with a blank that are left.
FilledFolders WithBlanksListed(FilledFolders filled)
{
    for (const fs::path* folder : {&filled.compiler, &filled.include, &filled.lib}) {
        if (HoldsBlank(*folder))
            filled.withBlank.push_back(*folder);
    }
    return filled;
}

} // namespace

std::string UnwritableFolderMessage(const fs::path& folder)
{
    return std::string("AutoConfig Module cannot fill in the folder \"") + AnsiForDisplay(folder) +
           "\": its name holds characters that this system's code page (" + std::to_string(SystemAnsiCodePage()) +
           ") cannot write, and the settings and the build script are kept in that code page. Install the "
           "toolchain in a folder whose name uses only those characters (such as C:\\devkitGP2X), then press "
           "AutoConfig Module again.";
}

namespace {

FilledFolders FoldersFor(const ToolchainCandidate& candidate)
{
    FilledFolders filled{candidate.folder, candidate.includeFolder, candidate.libFolder, {}, {}};
    // First the names the system keeps for a folder anyway.
    for (fs::path* folder : {&filled.compiler, &filled.include, &filled.lib}) {
        if (HoldsBlank(*folder)) {
            if (auto shortName = ShortFolderName(*folder))
                *folder = *shortName;
        }
        *folder = AnsiNamed(*folder);
    }
    const bool wrapForBlank = !candidate.NeedsWrappers() && HoldsBlank(filled.compiler);
    if (!candidate.NeedsWrappers() && !wrapForBlank && !HoldsBlank(filled.include) && !HoldsBlank(filled.lib))
        return filled;

    std::optional<fs::path> wrappers;
    try {
        wrappers = WrapperFolderFor(candidate);
    } catch (const Exception&) {
        // No data folder: only a toolchain that cannot be called otherwise fails.
        if (candidate.NeedsWrappers())
            throw;
    }
    if (!wrappers)
        return WithBlanksListed(filled);
    filled.linkFolder = wrappers->parent_path();
    if (candidate.NeedsWrappers()) {
        // The script cannot call it by its own names: it must get wrappers,
        // and a failure to write them is reported.
        WriteToolchainWrappers(*wrappers, CalledPrograms(candidate));
        filled.compiler = AnsiNamed(*wrappers);
    }
    // Wrappers and links in a folder with a blank would not help.
    if (HoldsBlank(*wrappers))
        return WithBlanksListed(filled);
    if (wrapForBlank) {
        // One that merely lies in a folder with a blank keeps that folder
        // when no wrappers can be written, and the user is told.
        try {
            WriteToolchainWrappers(*wrappers, CalledPrograms(candidate));
            filled.compiler = AnsiNamed(*wrappers);
        } catch (const Exception&) {
        }
    }
    if (HoldsBlank(filled.include) && LinkFolder(*wrappers / "include", candidate.includeFolder))
        filled.include = AnsiNamed(*wrappers / "include");
    if (HoldsBlank(filled.lib) && LinkFolder(*wrappers / "lib", candidate.libFolder))
        filled.lib = AnsiNamed(*wrappers / "lib");
    return WithBlanksListed(filled);
}

} // namespace

FilledFolders FoldersToFillIn(const ToolchainCandidate& candidate)
{
    FilledFolders filled = FoldersFor(candidate);
    for (const fs::path* folder : {&filled.compiler, &filled.include, &filled.lib}) {
        if (!folder->empty() && !AnsiFromPath(*folder))
            throw Exception(UnwritableFolderMessage(*folder));
    }
    return filled;
}

ToolchainSearchResult SearchToolchains(ToolchainTarget target, ProgramRunner& runner)
{
    ToolchainSearchResult result;
    std::set<fs::path::string_type> met;
    for (const ToolchainFamily& family : ToolchainFamilies()) {
        if (family.target != target)
            continue;
        for (const ToolchainPlace& place : family.places) {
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
               Program(ToolchainFamilies().front(), "g++") + " and " + Program(ToolchainFamilies().front(), "gcc") +
               " side by side in ";
    } else {
        text = "AutoConfig Module found no cross compiler for the GP2X.\n\nIt looked for ";
    }
    for (const ToolchainFamily& family : ToolchainFamilies()) {
        if (family.target != target)
            continue;
        std::string places;
        for (const ToolchainPlace& place : family.places)
            places += (places.empty() ? "" : ", ") + Describe(place);
        if (target == ToolchainTarget::GP2X)
            text += "\n- " + Program(family, "g++") + " and " + Program(family, "gcc") + " in ";
        text += places;
    }
    text += target == ToolchainTarget::PC ? ".\n" : "\n";
    if (!result.rejected.empty()) {
        text += "\nFound, but not usable:";
        for (const RejectedCandidate& rejected : result.rejected)
            text += std::string("\n- ") + AnsiForDisplay(rejected.program) + ": " + rejected.reason;
        text += "\n";
    }
    text += "\n" + ToolchainInstallHint(target);
    return text;
}

std::string BlankFolderWarning(const FilledFolders& filled)
{
    if (filled.withBlank.empty())
        return {};
    std::string listed;
    for (const fs::path& folder : filled.withBlank)
        listed += std::string("\n- ") + AnsiForDisplay(fs::path(folder).make_preferred());
    return "AutoConfig Module filled in folders that hold a blank, and could give them no name without one:" +
           listed +
           "\n\nThe build script passes folders without quotes, so a build would split such a folder into "
           "several words and fail. " +
           BlankFreeNameAdvice(filled.linkFolder.empty() ? fs::path() : fs::path(filled.linkFolder).make_preferred());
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
        if (auto sdl2Config = OnSearchPath("sdl2-config" + std::string(ProgramFileSuffix()))) {
            if (auto switches = Switches(runner.Run(*sdl2Config, {"--cflags", "--libs"})))
                return switches;
        }
        if (auto pkgConfig = OnSearchPath("pkg-config" + std::string(ProgramFileSuffix())))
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

} // namespace kw
