// On Windows the build script calls "...\arm-linux-g++.exe", so a wrapper
// must be a program: a copy of our small forwarding program, which reads
// the real program's path from a file beside it ("<wrapper>.target") and
// runs it with the wrapper's own command line.

#include "platform/core/ToolchainWrappers.h"

#include "platform/core/Exceptions.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include <windows.h>

namespace kw {

namespace {

namespace fs = std::filesystem;

constexpr const char* ForwarderName = "kestrelwork-forward.exe";

std::string SystemText(DWORD error)
{
    char* buffer = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length ? std::string(buffer, length) : "Error " + std::to_string(error);
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

[[noreturn]] void Fail(const char* what, const fs::path& path, DWORD error)
{
    throw Exception(std::string("Cannot create ") + what + " \"" + path.string() + "\". " + SystemText(error));
}

// The forwarding program lies beside the running program.
fs::path Forwarder()
{
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length == sizeof self)
        return ForwarderName;
    return fs::path(std::string(self, length)).parent_path() / ForwarderName;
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

void WriteTarget(const fs::path& file, const fs::path& realProgram)
{
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << realProgram.string();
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
    const fs::path forwarder = Forwarder();
    for (const WrappedProgram& program : programs) {
        // The target first: a wrapper never starts without knowing where to go.
        WriteTarget(TargetFile(folder, program), program.realProgram);
        const fs::path file = ProgramFile(folder, program);
        if (!::CopyFileA(forwarder.string().c_str(), file.string().c_str(), FALSE))
            Fail("file", file, ::GetLastError());
    }
}

} // namespace kw
