/*
 * Both loops call read or write again and again, retrying on EINTR, until the descriptor reports
 * end of file or no bytes are left. ReadAll appends in 64 KiB chunks through a stack buffer, and
 * WriteAll drops each written prefix from its view.
 */
#include "platform/posix/FileDescriptor.h"

#include <cerrno>

namespace kw {

int ReadAll(int fd, std::string& bytes)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace kw
