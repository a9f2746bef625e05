#pragma once
// A process starter that starts nothing: it records each call and answers
// with a fixed result, so a test sees what a build would have started.

#include "platform/core/ProcessStart.h"

#include <string>
#include <vector>

namespace kw {

class RecordingProcessStarter : public ProcessStarter {
public:
    struct Call {
        std::string commandLine;
        unsigned showWindow = 0;

        bool operator==(const Call&) const = default;
    };

    struct MessagesCall {
        std::string scriptName;
        std::string channel;
    };

    explicit RecordingProcessStarter(unsigned result = WINEXEC_STARTED, bool messagesResult = true)
        : result_(result), messagesResult_(messagesResult)
    {
    }

    unsigned WinExec(const std::string& commandLine, unsigned showWindow) override
    {
        calls_.push_back({commandLine, showWindow});
        return result_;
    }

    bool StartWithMessages(const std::string& scriptName, const std::string& channel) override
    {
        messagesCalls_.push_back({scriptName, channel});
        return messagesResult_;
    }

    const std::vector<Call>& Calls() const { return calls_; }
    const std::vector<MessagesCall>& MessagesCalls() const { return messagesCalls_; }
    void AnswerStartWithMessages(bool result) { messagesResult_ = result; }

private:
    unsigned result_;
    bool messagesResult_;
    std::vector<Call> calls_;
    std::vector<MessagesCall> messagesCalls_;
};

} // namespace kw
