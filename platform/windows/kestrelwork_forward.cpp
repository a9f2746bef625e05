// kestrelwork-forward: copied under a name the build script calls (such as
// arm-linux-g++.exe), it runs the program named in "<its own path>.target"
// with its own command line, arguments untouched, and ends with that
// program's exit code.

#include <cstdio>
#include <string>

#include <windows.h>

namespace {

// The command line after the program's name, as the C runtime would skip
// it: a quoted name ends at the next quote, any other at the first blank.
const wchar_t* Arguments(const wchar_t* line)
{
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line)
            ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t')
            ++line;
    }
    return line;
}

bool ReadTarget(const std::wstring& file, std::wstring& target)
{
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD got = 0;
    const BOOL read = ::ReadFile(handle, buffer, sizeof buffer, &got, nullptr);
    ::CloseHandle(handle);
    if (!read || got == 0 || got == sizeof buffer)
        return false;
    const int length = ::MultiByteToWideChar(CP_ACP, 0, buffer, static_cast<int>(got), nullptr, 0);
    target.assign(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, buffer, static_cast<int>(got), target.data(), length);
    return true;
}

} // namespace

int main()
{
    std::wstring self(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (length == 0 || length == self.size())
        return 126;
    self.resize(length);
    std::wstring target;
    if (!ReadTarget(self + L".target", target)) {
        ::fputws((L"kestrelwork-forward: no program named in " + self + L".target\n").c_str(), stderr);
        return 126;
    }
    std::wstring commandLine = L"\"" + target + L"\"" + Arguments(::GetCommandLineW());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(target.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process)) {
        ::fputws((L"kestrelwork-forward: cannot start " + target + L"\n").c_str(), stderr);
        return 127;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
