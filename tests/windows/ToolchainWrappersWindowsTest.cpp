// Wrappers for a toolchain whose programs are named otherwise, on Windows:
// copies of the forwarding program that run the real one with the command
// line they were given, and end with its exit code.

#include "platform/core/Exceptions.h"
#include "platform/core/ToolchainWrappers.h"
#include "tests/support/TempFolder.h"
#include "tests/windows/ThisProgramsFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include <windows.h>

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// Runs `commandLine` and returns its exit code, or -1 when it did not start.
long RunToTheEnd(std::string commandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    return static_cast<long>(exitCode);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(WindowsToolchainWrappers, RunTheRealProgramWithTheirCommandLine)
{
    const TempFolder folder;
    // The probe stands for the real compiler: it writes down its arguments.
    const fs::path real = folder / "arm-open2x-linux-g++.exe";
    fs::copy_file(ThisProgramsFolder() / "kw_argument_probe.exe", real);
    const fs::path wrappers = folder / "toolchains" / "arm-open2x-linux";
    const std::vector<WrappedProgram> programs = {{"arm-linux-g++", real}};
    ASSERT_TRUE(HoldsWrappersOrNothing(wrappers, programs));
    WriteToolchainWrappers(wrappers, programs);
    EXPECT_TRUE(HoldsWrappersOrNothing(wrappers, programs));
    EXPECT_FALSE(HoldsWrappersOrNothing(wrappers, {{"arm-linux-g++", folder / "other.exe"}}));

    EXPECT_EQ(RunToTheEnd("\"" + (wrappers / "arm-linux-g++.exe").string() + R"(" -o"out put.gpe" "a b.cpp" -IC:\inc)"), 0);
    const std::vector<std::string> lines = Lines(ReadFileBytes(real.string() + ".args"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "-oout put.gpe");
    EXPECT_EQ(lines[3], "a b.cpp");
    EXPECT_EQ(lines[4], R"(-IC:\inc)");
}

TEST(WindowsToolchainWrappers, AFileInTheWayIsReported)
{
    const TempFolder folder;
    WriteFileBytes(folder / "toolchains", "a file where the folder should be");
    try {
        WriteToolchainWrappers(folder / "toolchains" / "x", {{"arm-linux-gcc", folder / "gcc.exe"}});
        FAIL() << "no failure reported";
    } catch (const Exception& failure) {
        EXPECT_EQ(std::string(failure.what()).rfind("Cannot create folder \"" + (folder / "toolchains" / "x").string() + "\". ", 0), 0u)
            << failure.what();
    }
}

} // namespace
} // namespace kw::test
