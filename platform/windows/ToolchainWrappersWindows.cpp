// On Windows the build script calls "...\arm-linux-g++.exe", so a wrapper
// must be a program: a copy of our small forwarding program, kept inside
// this one, which reads the real program's path from a file beside it
// ("<wrapper>.target") and runs it with the wrapper's own command line.

#include "platform/core/ToolchainWrappers.h"

#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "platform/windows/ForwarderProgram.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include <windows.h>

namespace kw {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const fs::path& path, DWORD error)
{
    throw Exception(std::string("Cannot create ") + what + " \"" + path.string() + "\". " +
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
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            Fail("file", file, ERROR_WRITE_FAULT);
    }
    if (!::MoveFileExA(part.string().c_str(), file.string().c_str(), MOVEFILE_REPLACE_EXISTING))
        Fail("file", file, ::GetLastError());
}

} // namespace

fs::path ToolchainWrapperRoot()
{
    const char* data = std::getenv("LOCALAPPDATA");
    if (!data || !*data)
        throw Exception("Cannot create the toolchain's wrapper folder: LOCALAPPDATA names no folder");
    return fs::path(data) / "Kestrelwork" / "toolchains";
}

bool HoldsWrappersOrNothing(const fs::path& folder, const std::vector<WrappedProgram>& programs)
{
    for (const WrappedProgram& program : programs) {
        std::error_code error;
        if (!fs::exists(ProgramFile(folder, program), error) && !fs::exists(TargetFile(folder, program), error))
            continue;
        if (FileText(TargetFile(folder, program)) != program.realProgram.string())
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
        WriteWhole(TargetFile(folder, program), program.realProgram.string());
        WriteWhole(ProgramFile(folder, program), ForwarderProgram());
    }
}

} // namespace kw
