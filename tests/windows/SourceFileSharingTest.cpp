// What only Windows can show of source files: the sharing each step asks
// for, and a read-only file, against the system's own file handles.

#include "platform/core/Exceptions.h"
#include "platform/core/SourceFile.h"
#include "platform/core/TextFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <windows.h>

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// Another program's handle on the file, open while the object lives.
class OtherProgramsHandle {
public:
    // Opens the existing file with the given access and sharing; if that fails the handle stays
    // INVALID_HANDLE_VALUE, so each test asserts IsOpen before relying on the conflict.
    OtherProgramsHandle(const fs::path& file, DWORD access, DWORD sharing)
        : handle_(::CreateFileA(file.string().c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~OtherProgramsHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    // Copying is deleted so that only one object ever closes the handle.
    OtherProgramsHandle(const OtherProgramsHandle&) = delete;
    OtherProgramsHandle& operator=(const OtherProgramsHandle&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Returns the message of the Exception the step throws, or "no failure" when it returns;
// exceptions of other types pass through to the test.
std::string FailureOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no failure";
}

// Builds the message the source file code must throw, e.g. verb "open" gives Cannot open file
// "<path>". followed by the system's text for the error code.
std::string Expected(const char* verb, const fs::path& file, DWORD error)
{
    return std::string("Cannot ") + verb + " file \"" + file.string() + "\". " + SystemErrorText(static_cast<int>(error));
}

class SourceFileSharingTest : public testing::Test {
protected:
    void SetUp() override { WriteFileBytes(file_, "int main() {}\r\n"); }

    TempFolder folder_;
    // folder_ is declared first, so it is constructed before this path is derived from it.
    fs::path file_ = folder_ / "main.c";
};

TEST_F(SourceFileSharingTest, OthersMayReadWhileTheFileIsRead)
{
    const OtherProgramsHandle reader(file_, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.IsOpen());
    // The reader shares only reading, so this passes only while ReadSourceFile asks for read
    // access alone.
    EXPECT_EQ(ReadSourceFile(file_.string()), "int main() {}\r\n");
}

TEST_F(SourceFileSharingTest, AFileThatAnotherProgramWritesCannotBeOpened)
{
    const OtherProgramsHandle writer(file_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.IsOpen());
    // The writer shares both reading and writing, so this sharing violation shows ReadSourceFile
    // refuses to share writing.
    EXPECT_EQ(FailureOf([&] { ReadSourceFile(file_.string()); }),
              Expected("open", file_, ERROR_SHARING_VIOLATION));
}

TEST_F(SourceFileSharingTest, AFileThatAnotherProgramReadsWithoutSharingWritesCannotBeReplaced)
{
    {
        const OtherProgramsHandle reader(file_, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_EQ(FailureOf([&] { WriteSourceFile(file_.string(), "new"); }),
                  Expected("create", file_, ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(ReadFileBytes(file_), "int main() {}\r\n");
}

TEST_F(SourceFileSharingTest, AReadOnlyFileIsNotReplaced)
{
    // Some hosts let writers through a read-only attribute, so the test is skipped there.
    if (!ReadOnlyStopsWriters(file_.parent_path()))
        GTEST_SKIP() << "run as the Unix root, Wine writes read-only files";
    ASSERT_TRUE(::SetFileAttributesA(file_.string().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(FailureOf([&] { WriteSourceFile(file_.string(), "new"); }),
              Expected("create", file_, ERROR_ACCESS_DENIED));
    ::SetFileAttributesA(file_.string().c_str(), FILE_ATTRIBUTE_NORMAL);
    // The failed replace must leave the original bytes in place.
    EXPECT_EQ(ReadFileBytes(file_), "int main() {}\r\n");
}

} // namespace
} // namespace kw::test
