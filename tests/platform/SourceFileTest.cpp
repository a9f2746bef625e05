// Reading and writing a source file whole, on the system's own backend: the
// bytes come back exactly, and each failure names the file made absolute
// and the system's text for its cause.

#include "platform/core/Exceptions.h"
#include "platform/core/SourceFile.h"
#include "platform/core/TextFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// The system's code for each cause, as the backend reports it.
#ifdef _WIN32
constexpr int FileNotFound = 2;  // ERROR_FILE_NOT_FOUND
constexpr int PathNotFound = 3;  // ERROR_PATH_NOT_FOUND
constexpr int IsAFolder = 5;     // ERROR_ACCESS_DENIED
#else
constexpr int FileNotFound = ENOENT;
constexpr int PathNotFound = ENOENT;
constexpr int IsAFolder = EISDIR;
#endif

std::string EveryByteOnLines()
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes + "\r\nline\nline\r\r\n\x1a tail";
}

TEST(SourceFile, BytesComeBackExactly)
{
    const TempFolder folder;
    const fs::path file = folder / "every byte.c";
    for (const std::string& bytes : {EveryByteOnLines(), std::string("short"), std::string()}) {
        // Each write replaces the longer file before it whole.
        WriteSourceFile(file.string(), bytes);
        EXPECT_EQ(ReadFileBytes(file), bytes);
        EXPECT_EQ(ReadSourceFile(file.string()), bytes);
    }
}

struct FailureCase {
    const char* label;
    bool reading;
    const char* name;  // relative to the folder, which is the current directory
    int osError;
};

class SourceFileFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(SourceFileFailureTest, NamesTheFileMadeAbsoluteAndTheCause)
{
    const FailureCase& failure = GetParam();
    const TempFolder folder;
    fs::create_directory(folder / "a folder");
    const ScopedCurrentDirectory inFolder(folder.Path());
    const std::string expected = std::string(failure.reading ? "Cannot open file \"" : "Cannot create file \"")
        + (folder / failure.name).lexically_normal().string() + "\". " + SystemErrorText(failure.osError);
    try {
        if (failure.reading)
            ReadSourceFile(failure.name);
        else
            WriteSourceFile(failure.name, "text");
        ADD_FAILURE() << "no failure";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()), expected);
    }
    EXPECT_FALSE(fs::exists(folder / "no folder"));
}

INSTANTIATE_TEST_SUITE_P(Causes, SourceFileFailureTest, testing::Values(
    FailureCase{"OpenMissing", true, "missing.c", FileNotFound},
    FailureCase{"OpenInMissingFolder", true, "no folder/x.c", PathNotFound},
    FailureCase{"OpenAFolder", true, "a folder", IsAFolder},
    FailureCase{"CreateInMissingFolder", false, "no folder/x.c", PathNotFound},
    FailureCase{"CreateOverAFolder", false, "a folder", IsAFolder}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

// A disk that is full takes the file's creation but not its bytes.
#ifndef _WIN32
TEST(SourceFile, AWriteThatFailsIsReportedAsSuch)
{
    try {
        WriteSourceFile("/dev/full", "text");
        ADD_FAILURE() << "no failure";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to Save Stream");
    }
}
#endif

} // namespace
} // namespace kw::test
