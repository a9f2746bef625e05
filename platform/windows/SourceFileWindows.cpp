// Source files on Windows: CreateFileA, with the sharing the user expects of
// an editor. While a file is read, others may read it too but nobody may
// write it; while it is replaced, nobody else may open it, so no one reads
// it half-written.

#include "platform/core/Exceptions.h"
#include "platform/core/SourceFile.h"

#include <utility>

#include <windows.h>

namespace kw {

namespace {

// Owns one file handle and closes it on every way out.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle()
    {
        if (IsOpen())
            ::CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closing can report a failed write-back, so writers check it.
    bool Close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

int LastError()
{
    return static_cast<int>(::GetLastError());
}

} // namespace

std::string AbsoluteFileName(const std::string& fileName)
{
    const DWORD needed = ::GetFullPathNameA(fileName.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return fileName;
    std::string full(needed, '\0');
    const DWORD length = ::GetFullPathNameA(fileName.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return fileName;
    full.resize(length);
    return full;
}

std::string ReadSourceFile(const std::string& fileName)
{
    const FileHandle file(::CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        throw Exception(FileFailureMessage("open", fileName, LastError()));
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr))
            throw Exception(FileFailureMessage("open", fileName, LastError()));
        if (got == 0)
            return content;
        content.append(buffer, got);
    }
}

void WriteSourceFile(const std::string& fileName, const std::string& bytes)
{
    FileHandle file(::CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.IsOpen())
        throw Exception(FileFailureMessage("create", fileName, LastError()));
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        if (!::WriteFile(file.Get(), data, chunk, &written, nullptr) || written == 0)
            throw Exception(SaveStreamFailedMessage);
        data += written;
        left -= written;
    }
    if (!file.Close())
        throw Exception(SaveStreamFailedMessage);
}

} // namespace kw
