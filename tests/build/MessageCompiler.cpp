// A stand-in for GCC on Windows. On a source that uses "missing" it fails as
// GCC fails: it writes an error and a warning about that file to its error
// output, in GCC's form, and exits with 1. On a source marked "// flood" it
// writes 2500 warnings and a line of 20000 bytes, and succeeds. On any
// other source it succeeds:
// the program it makes is a copy of "program.exe" beside it. It first
// writes down the process that started it (the command interpreter), into
// "<its own path>.pid", so that the test can reach the script's console and
// end the script that waits at its pause.

#include "tests/support/ParentProcess.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <windows.h>

int main(int argc, char** argv)
{
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length == sizeof self)
        return 2;
    const std::string report = std::string(self, length) + ".pid";
    {
        std::ofstream out(report + ".part", std::ios::binary | std::ios::trunc);
        out << kw::test::ParentOf(::GetCurrentProcessId()) << '\n';
        if (!out.flush())
            return 2;
    }
    if (!::MoveFileExA((report + ".part").c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 2;
    // The build script's compile line: -o"SOURCE.exe" "SOURCE" -I... -L...
    const std::string output = argc > 1 ? std::string(argv[1]).substr(2) : "";
    const std::string source = argc > 2 ? argv[2] : "";
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("// flood") != std::string::npos) {
        // More lines than the log panel keeps, then one longer than a message line.
        for (int i = 1; i <= 2500; ++i)
            std::fprintf(stderr, "flood.cpp:%d:1: warning: number %d\n", i, i);
        std::fputs(std::string(20000, 'z').c_str(), stderr);
        return 0;
    }
    if (text.find("missing") == std::string::npos) {
        const std::string selfPath = std::string(self, length);
        const std::string program = selfPath.substr(0, selfPath.find_last_of('\\') + 1) + "program.exe";
        return ::CopyFileA(program.c_str(), output.c_str(), FALSE) ? 0 : 3;
    }
    std::fprintf(stderr, "%s: In function 'int main()':\n", source.c_str());
    std::fprintf(stderr, "%s:1:2: warning: #warning \"check this\" [-Wcpp]\n", source.c_str());
    std::fprintf(stderr, "%s:4:12: error: 'missing' was not declared in this scope\n", source.c_str());
    return 1;
}
