// A stand-in for MinGW-w64's g++.exe and gcc.exe, copied under those names
// into a bin folder laid out as its installers lay theirs out (bin, include,
// lib). It answers the questions "AutoConfig Module" asks; asked to compile,
// it looks for kwblank.h in the -I folder and libkwblank.a in the -L folder
// it was given, says what it found, and writes the program the -o names.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <windows.h>

namespace fs = std::filesystem;

namespace {

fs::path OwnFolder()
{
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, sizeof self);
    return fs::path(std::string(self, length)).parent_path();
}

int Answer(std::string_view question, const fs::path& root)
{
    if (question == "-dumpmachine")
        std::puts("x86_64-w64-mingw32");
    else if (question == "-dumpversion")
        std::puts("12.2.0");
    else if (question == "-print-sysroot")
        std::puts("");
    else if (question == "-print-search-dirs")
        std::printf("install: %s/lib/gcc/x86_64-w64-mingw32/12.2.0/\nprograms: =%s/bin/\nlibraries: =%s/lib/\n",
                    root.generic_string().c_str(), root.generic_string().c_str(), root.generic_string().c_str());
    else
        return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = OwnFolder().parent_path();
    if (argc == 2)
        return Answer(argv[1], root);
    std::string output, include, library;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("-o"))
            output = argument.substr(2);
        else if (argument.starts_with("-I"))
            include = argument.substr(2);
        else if (argument.starts_with("-L"))
            library = argument.substr(2);
    }
    std::error_code error;
    const bool header = !include.empty() && fs::is_regular_file(fs::path(include) / "kwblank.h", error);
    const bool archive = !library.empty() && fs::is_regular_file(fs::path(library) / "libkwblank.a", error);
    const std::string report = std::string(header ? "found" : "no") + " kwblank.h in " + include + ", " +
                               (archive ? "found" : "no") + " libkwblank.a in " + library + "\n";
    std::fputs(report.c_str(), stdout);
    if (!header || !archive || output.empty())
        return 1;
    std::ofstream program(output, std::ios::binary);
    program << report;
    return program.flush() ? 0 : 1;
}
