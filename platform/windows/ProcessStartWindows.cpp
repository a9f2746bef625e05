// The real start on Windows: WinExec runs "batch.bat" through the system's
// command interpreter in a new console window.

#include "platform/core/ProcessStart.h"

#include <windows.h>

namespace kw {

namespace {

class WindowsProcessStarter : public ProcessStarter {
public:
    unsigned WinExec(const std::string& commandLine, unsigned showWindow) override
    {
        return ::WinExec(commandLine.c_str(), showWindow);
    }

    // No console helper yet: the build falls back to WinExec and says that
    // its messages are not shown.
    bool StartWithMessages(const std::string& /*scriptName*/, const std::string& /*channel*/) override
    {
        return false;
    }
};

} // namespace

ProcessStarter& SystemProcessStarter()
{
    static WindowsProcessStarter starter;
    return starter;
}

} // namespace kw
