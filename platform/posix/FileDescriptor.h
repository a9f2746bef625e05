#pragma once
// Owns one POSIX file descriptor and closes it on every way out, and reads
// or writes a descriptor whole, going on after interrupted calls.

#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

namespace kw {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Closing can report a failed write-back (NFS, quota), so writers check it.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// Appends everything up to the end of the file to `bytes`. 0, or the errno
// of the read that failed (what was read before it stays in `bytes`).
int ReadAll(int fd, std::string& bytes);

// Writes every byte. 0, or the errno of the write that failed; a write that
// makes no progress fails with EIO rather than spin.
int WriteAll(int fd, std::string_view bytes);

} // namespace kw
