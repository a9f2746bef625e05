// A stand-in for GCC on Windows that fails as GCC fails on a broken source:
// it writes an error and a warning about the file it was given to its error
// output, in GCC's form, and exits with 1. It first writes down the process
// that started it (the command interpreter), into "<its own path>.pid", so
// that the test can end the script that waits at its pause.

#include <cstdio>
#include <fstream>
#include <string>

#include <windows.h>
#include <tlhelp32.h>

namespace {

DWORD ParentProcessId()
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == ::GetCurrentProcessId())
            parent = entry.th32ParentProcessID;
    }
    ::CloseHandle(snapshot);
    return parent;
}

} // namespace

int main(int argc, char** argv)
{
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length == sizeof self)
        return 2;
    const std::string report = std::string(self, length) + ".pid";
    {
        std::ofstream out(report + ".part", std::ios::binary | std::ios::trunc);
        out << ParentProcessId() << '\n';
        if (!out.flush())
            return 2;
    }
    if (!::MoveFileExA((report + ".part").c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 2;
    // The build script's compile line: -o"SOURCE.exe" "SOURCE" -I... -L...
    const std::string source = argc > 2 ? argv[2] : "";
    std::fprintf(stderr, "%s: In function 'int main()':\n", source.c_str());
    std::fprintf(stderr, "%s:1:2: warning: #warning \"check this\" [-Wcpp]\n", source.c_str());
    std::fprintf(stderr, "%s:4:12: error: 'missing' was not declared in this scope\n", source.c_str());
    return 1;
}
