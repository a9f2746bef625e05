// On Windows the build script calls "...\arm-linux-g++.exe", so a wrapper
// must be a program: a copy of our small forwarding program, kept inside
// this one, which reads the real program's path from a file beside it
// ("<wrapper>.target") and runs it with the wrapper's own command line.

#include "platform/core/ToolchainWrappers.h"

#include "platform/core/AnsiPath.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "platform/windows/ForwarderProgram.h"

#include <fstream>
#include <iterator>
#include <optional>

#include <windows.h>

namespace kw {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const fs::path& path, DWORD error)
{
    throw Exception(std::string("Cannot create ") + what + " \"" + AnsiForDisplay(path) + "\". " +
                    SystemErrorText(static_cast<int>(error)));
}

fs::path ProgramFile(const fs::path& folder, const WrappedProgram& program)
{
    return folder / (program.name + ".exe");
}

fs::path TargetFile(const fs::path& folder, const WrappedProgram& program)
{
    return folder / (program.name + ".exe.target");
}

std::optional<std::string> FileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a file whole under a name of its own first, then puts it in place.
void WriteWhole(const fs::path& file, std::string_view bytes)
{
    fs::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            Fail("file", file, ERROR_WRITE_FAULT);
    }
    if (!::MoveFileExW(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING))
        Fail("file", file, ::GetLastError());
}

std::string Quoted(const fs::path& folder)
{
    // Appended in steps: GCC 12 at -O3 takes a literal put before a
    // temporary string for an overlapping copy (-Wrestrict).
    std::string text = "\"";
    text += AnsiForDisplay(folder);
    text += '"';
    return text;
}

// The forwarder reads the real program's name in the ANSI code page.
std::string TargetText(const fs::path& target, const fs::path& file)
{
    const std::optional<std::string> text = AnsiFromPath(target);
    if (!text)
        throw Exception(std::string("Cannot create file \"") + AnsiForDisplay(file) + "\". The name \"" +
                        AnsiForDisplay(target) + "\" has characters that this system's code page cannot write");
    return *text;
}

} // namespace

fs::path ToolchainWrapperRoot()
{
    const std::optional<fs::path> data = EnvironmentFolder("LOCALAPPDATA");
    if (!data)
        throw Exception("Cannot create the toolchain's wrapper folder: LOCALAPPDATA names no folder");
    return *data / "Kestrelwork" / "toolchains";
}

bool HoldsWrappersOrNothing(const fs::path& folder, const std::vector<WrappedProgram>& programs)
{
    for (const WrappedProgram& program : programs) {
        std::error_code error;
        if (!fs::exists(ProgramFile(folder, program), error) && !fs::exists(TargetFile(folder, program), error))
            continue;
        if (FileText(TargetFile(folder, program)) != AnsiFromPath(program.realProgram))
            return false;
    }
    return true;
}

void WriteToolchainWrappers(const fs::path& folder, const std::vector<WrappedProgram>& programs)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        Fail("folder", folder, static_cast<DWORD>(error.value()));
    for (const WrappedProgram& program : programs) {
        // The target first: a wrapper never starts without knowing where to go.
        const fs::path target = TargetFile(folder, program);
        WriteWhole(target, TargetText(program.realProgram, target));
        WriteWhole(ProgramFile(folder, program), ForwarderProgram());
    }
}

std::optional<fs::path> ShortFolderName(const fs::path& folder)
{
    // Volumes made without short names (8.3 creation off, as newer Windows
    // sets for data volumes) answer the long name: no use then.
    const DWORD size = ::GetShortPathNameW(folder.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring shortName(size, L'\0');
    const DWORD length = ::GetShortPathNameW(folder.c_str(), shortName.data(), size);
    if (length == 0 || length >= size)
        return std::nullopt;
    shortName.resize(length);
    if (shortName.find_first_of(L" \t") != std::wstring::npos)
        return std::nullopt;
    return fs::path(shortName);
}

bool HoldsLinkOrNothing(const fs::path& link, const fs::path& folder)
{
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    // Where a link leads, as the system resolves it: the same folder as `folder`.
    std::error_code error;
    return fs::equivalent(link, folder, error) && !error;
}

bool LinkFolder(const fs::path& link, const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(link.parent_path(), error);
    if (error)
        return false;
    ::RemoveDirectoryW(link.c_str());
    // Without the right to make links, Windows 10 and later still let a
    // user in developer mode make them when asked to allow that.
    constexpr DWORD allowUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    return ::CreateSymbolicLinkW(link.c_str(), folder.c_str(),
                                 SYMBOLIC_LINK_FLAG_DIRECTORY | allowUnprivileged) != 0;
}

std::string BlankFreeNameAdvice(const fs::path& linkFolder)
{
    std::string advice = "AutoConfig Module uses a folder's short name where its drive keeps short names, and "
                         "otherwise a link in ";
    advice += linkFolder.empty() ? std::string("%LOCALAPPDATA%\\Kestrelwork\\toolchains") : Quoted(linkFolder);
    advice += ", which Windows did not let it make. Install the toolchain in a folder whose name has no blank "
              "(such as C:\\devkitGP2X or C:\\msys64), or turn on Developer Mode in the Settings (For "
              "developers) so that links can be made, then press AutoConfig Module again.";
    return advice;
}

} // namespace kw
