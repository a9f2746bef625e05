#pragma once
// Owns one Windows file handle and closes it on every way out, and reads or
// writes a handle whole.

#include <string>
#include <string_view>
#include <utility>

#include <windows.h>

namespace kw {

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
    FileHandle(FileHandle&& other) noexcept : handle_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            if (IsOpen())
                ::CloseHandle(handle_);
            handle_ = other.Release();
        }
        return *this;
    }

    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    // Closing can report a failed write-back, so writers check it.
    bool Close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }
    // Gives the handle up without closing it.
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_;
};

// Appends everything up to the end of the file to `bytes`. 0, or the error
// code of the read that failed.
DWORD ReadAll(HANDLE file, std::string& bytes);

// Writes every byte. 0, or the error code of the write that failed; a write
// that makes no progress fails with ERROR_WRITE_FAULT rather than spin.
DWORD WriteAll(HANDLE file, std::string_view bytes);

} // namespace kw
