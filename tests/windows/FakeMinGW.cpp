// A stand-in for MinGW-w64's g++.exe and gcc.exe, copied under those names
// into a bin folder laid out as its installers lay theirs out (bin, include,
// lib); copied under a name that starts "arm-", a GP2X cross compiler's. It answers the questions "AutoConfig Module" asks; asked to compile,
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

// Its own file, as the system names it (a folder may have a name that the
// ANSI code page cannot write).
fs::path OwnFile()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(std::wstring(self, length));
}

// A compiler's answers and arguments are bytes in the ANSI code page.
std::string Ansi(const fs::path& path)
{
    const std::wstring& wide = path.native();
    const int length = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr,
                          nullptr);
    return bytes;
}

fs::path FromAnsi(const std::string& bytes)
{
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return fs::path(wide);
}

int Answer(std::string_view question, const fs::path& root)
{
    if (question == "-dumpmachine")
        std::puts(OwnFile().filename().wstring().starts_with(L"arm-") ? "arm-gp2x-linux" : "x86_64-w64-mingw32");
    else if (question == "-dumpversion")
        std::puts("12.2.0");
    else if (question == "-print-sysroot")
        std::puts("");
    else if (question == "-print-search-dirs")
        std::printf("install: %s/lib/gcc/x86_64-w64-mingw32/12.2.0/\nprograms: =%s/bin/\nlibraries: =%s/lib/\n",
                    Ansi(root).c_str(), Ansi(root).c_str(), Ansi(root).c_str());
    else
        return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = OwnFile().parent_path().parent_path();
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
    const bool header = !include.empty() && fs::is_regular_file(FromAnsi(include) / "kwblank.h", error);
    const bool archive = !library.empty() && fs::is_regular_file(FromAnsi(library) / "libkwblank.a", error);
    const std::string report = std::string(header ? "found" : "no") + " kwblank.h in " + include + ", " +
                               (archive ? "found" : "no") + " libkwblank.a in " + library + "\n";
    std::fputs(report.c_str(), stdout);
    if (!header || !archive || output.empty())
        return 1;
    std::ofstream program(FromAnsi(output), std::ios::binary);
    program << report;
    return program.flush() ? 0 : 1;
}
