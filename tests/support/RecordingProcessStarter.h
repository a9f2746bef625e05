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

    explicit RecordingProcessStarter(unsigned result = WINEXEC_STARTED) : result_(result) {}

    unsigned WinExec(const std::string& commandLine, unsigned showWindow) override
    {
        calls_.push_back({commandLine, showWindow});
        return result_;
    }

    const std::vector<Call>& Calls() const { return calls_; }

private:
    unsigned result_;
    std::vector<Call> calls_;
};

} // namespace kw
