#include "platform/console/MessageChannel.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kw {

MessageChannel::MessageChannel(const std::string& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    int result = 0;
    while ((result = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address)) != 0 && errno == EINTR) {
    }
    if (result != 0)
        Close();
}

MessageChannel::~MessageChannel()
{
    Close();
}

void MessageChannel::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Blocks while the program is busy: it reads as it can, and a slow reader
// slows the compiler's output rather than losing lines. A program that has
// gone away ends the channel, never the script.
void MessageChannel::Send(const BuildRecord& record)
{
    if (fd_ < 0)
        return;
    const std::string bytes = EncodeRecord(record);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            Close();
            return;
        }
        sent += static_cast<std::size_t>(written);
    }
}

} // namespace kw
