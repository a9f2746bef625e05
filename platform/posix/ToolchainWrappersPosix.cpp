// On POSIX a wrapper is a small shell script that execs the real program,
// so the real program gets the wrapper's arguments and process as they are.

#include "platform/core/ToolchainWrappers.h"

#include "platform/core/Exceptions.h"
#include "platform/posix/FileDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kw {

namespace {

namespace fs = std::filesystem;

// Single quotes keep every byte as it is, but a single quote itself.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string WrapperText(const WrappedProgram& program)
{
    return "#!/bin/sh\n"
           "# Made by AutoConfig Module of Kestrelwork for GP2X: the build script\n"
           "# calls " + program.name + ", and this toolchain names it " +
           program.realProgram.filename().string() + ".\n"
           "exec " + ShellQuoted(program.realProgram.string()) + " \"$@\"\n";
}

std::optional<std::string> FileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void Fail(const char* what, const fs::path& path, int error)
{
    throw Exception(std::string("Cannot create ") + what + " \"" + path.string() + "\". " + std::strerror(error));
}

// Written beside its place and renamed over it, so a build never meets half a wrapper.
void WriteWrapper(const fs::path& file, const std::string& text)
{
    const fs::path part = file.string() + ".part";
    {
        FileDescriptor out(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755));
        if (!out.IsOpen())
            Fail("file", file, errno);
        // The mode asked for at creation is narrowed by the umask; a wrapper
        // must be runnable by its user whatever the umask.
        if (::fchmod(out.Get(), 0755) != 0)
            Fail("file", file, errno);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t written = ::write(out.Get(), text.data() + done, text.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                const int error = written < 0 ? errno : ENOSPC;
                ::unlink(part.c_str());
                Fail("file", file, error);
            }
            done += static_cast<std::size_t>(written);
        }
        if (!out.Close()) {
            const int error = errno;
            ::unlink(part.c_str());
            Fail("file", file, error);
        }
    }
    if (::rename(part.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(part.c_str());
        Fail("file", file, error);
    }
}

} // namespace

fs::path ToolchainWrapperRoot()
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return fs::path(data) / "kestrelwork" / "toolchains";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return fs::path(home) / ".local" / "share" / "kestrelwork" / "toolchains";
    throw Exception("Cannot create the toolchain's wrapper folder: neither XDG_DATA_HOME nor HOME names a folder");
}

bool HoldsWrappersOrNothing(const fs::path& folder, const std::vector<WrappedProgram>& programs)
{
    for (const WrappedProgram& program : programs) {
        std::error_code error;
        const fs::path file = folder / program.name;
        if (!fs::exists(fs::symlink_status(file, error)))
            continue;
        if (FileText(file) != WrapperText(program))
            return false;
    }
    return true;
}

void WriteToolchainWrappers(const fs::path& folder, const std::vector<WrappedProgram>& programs)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        Fail("folder", folder, error.value());
    for (const WrappedProgram& program : programs)
        WriteWrapper(folder / program.name, WrapperText(program));
}

std::optional<fs::path> ShortFolderName(const fs::path&)
{
    return std::nullopt;
}

bool HoldsLinkOrNothing(const fs::path& link, const fs::path& folder)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(link, error);
    if (!fs::exists(status))
        return true;
    return fs::is_symlink(status) && fs::read_symlink(link, error) == folder && !error;
}

bool LinkFolder(const fs::path& link, const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(link.parent_path(), error);
    if (error)
        return false;
    // Made beside its place and renamed over it, so the name never points nowhere.
    const fs::path part = link.string() + ".part";
    fs::remove(part, error);
    fs::create_directory_symlink(folder, part, error);
    if (error)
        return false;
    if (::rename(part.c_str(), link.c_str()) != 0) {
        fs::remove(part, error);
        return false;
    }
    return true;
}

std::string BlankFreeNameAdvice(const fs::path& linkFolder)
{
    std::string advice = "AutoConfig Module gives such a folder a name without blanks through a link in ";
    if (linkFolder.empty()) {
        advice += "the data folder (XDG_DATA_HOME, or ~/.local/share)";
    } else {
        advice += '"';
        advice += linkFolder.string();
        advice += '"';
    }
    advice += ", and could make no usable one there. Start Kestrelwork for GP2X with XDG_DATA_HOME set to a "
              "folder whose name has no blank and that you may write to, or install the toolchain in a folder "
              "without blanks, then press AutoConfig Module again.";
    return advice;
}

} // namespace kw
