#pragma once
// The interpreter's end of the channel to the program: a local socket it
// connects to once, sends build records on, and gives up on for good at the
// first failure, so that a program that went away never stops a script.

#include "platform/core/BuildMessages.h"

#include <string>

namespace kw {

class MessageChannel {
public:
    MessageChannel() = default;  // not connected: sends nothing
    explicit MessageChannel(const std::string& socketPath);
    ~MessageChannel();
    MessageChannel(const MessageChannel&) = delete;
    MessageChannel& operator=(const MessageChannel&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Send(const BuildRecord& record);

private:
    void Close();

    int fd_ = -1;
};

} // namespace kw
