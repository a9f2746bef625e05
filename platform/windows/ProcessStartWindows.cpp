// The real start on Windows: WinExec runs "batch.bat" through the system's
// command interpreter in a new console window. With the compiler's messages
// wanted, our console helper runs it in that console instead and sends them
// to the program (kestrelwork_console.cpp).

#include "platform/core/ProcessStart.h"

#include "platform/core/ToolchainWrappers.h"
#include "platform/windows/ConsoleHelperProgram.h"
#include "platform/windows/FileHandle.h"
#include "platform/windows/WideText.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <windows.h>

namespace kw {

namespace {

namespace fs = std::filesystem;

// A name of its own for each helper's bytes: a helper still running for an
// earlier build keeps its file, and a newer program never replaces it.
std::string HelperName(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "kestrelwork-console-%016llx.exe", static_cast<unsigned long long>(hash));
    return name;
}

bool HoldsBytes(const fs::path& file, std::string_view bytes)
{
    FileHandle handle(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string held;
    return handle.IsOpen() && ReadAll(handle.Get(), held) == 0 && held == bytes;
}

// The helper written out beside the toolchain wrappers, in the user's data
// folder, whole before it is put in place.
std::optional<fs::path> WrittenHelper()
{
    const std::string_view bytes = ConsoleHelperProgram();
    std::error_code error;
    fs::path folder;
    try {
        folder = ToolchainWrapperRoot().parent_path() / "console";
    } catch (...) {
        return std::nullopt;
    }
    const fs::path file = folder / HelperName(bytes);
    if (HoldsBytes(file, bytes))
        return file;
    fs::create_directories(folder, error);
    const fs::path part = file.wstring() + L"." + std::to_wstring(::GetCurrentProcessId()) + L".part";
    {
        FileHandle out(::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.IsOpen() || WriteAll(out.Get(), bytes) != 0 || !out.Close()) {
            ::DeleteFileW(part.c_str());
            return std::nullopt;
        }
    }
    if (!::MoveFileExW(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(part.c_str());
        if (!HoldsBytes(file, bytes))
            return std::nullopt;
    }
    return file;
}

// The program's strings are in the ANSI code page.
std::wstring Wide(const std::string& text)
{
    return kw::WideFromCodePage(text, CP_ACP, kw::Conversion::Lenient).value_or(std::wstring());
}

class WindowsProcessStarter : public ProcessStarter {
public:
    unsigned WinExec(const std::string& commandLine, unsigned showWindow) override
    {
        return ::WinExec(commandLine.c_str(), showWindow);
    }

    // The helper in a new console, shown as WinExec shows it; it runs the
    // script in the current folder and connects to the program's pipe.
    bool StartWithMessages(const std::string& scriptName, const std::string& channel) override
    {
        if (scriptName.find_first_of(" \t\"") != std::string::npos || channel.find_first_of(" \t\"") != std::string::npos)
            return false;
        const std::optional<fs::path> helper = WrittenHelper();
        if (!helper)
            return false;
        std::wstring commandLine =
            std::wstring(L"\"") + helper->wstring() + L"\" " + Wide(channel) + L" " + Wide(scriptName);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(SW_SHOW_VALUE);
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(helper->c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                              nullptr, &startup, &process))
            return false;
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return true;
    }
};

} // namespace

ProcessStarter& SystemProcessStarter()
{
    static WindowsProcessStarter starter;
    return starter;
}

} // namespace kw
