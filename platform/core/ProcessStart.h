#pragma once
// The seam for starting the build script. WinExec has the shape of the Win32
// call, so that the Windows backend passes it through and the POSIX stand-in
// and the test double behave like it. StartWithMessages starts the same
// script in the same kind of console, with the compiler's lines and the
// endings also sent to the program (platform/core/BuildMessages.h).

#include "platform/core/ScopedOverride.h"

#include <string>

namespace kw {

// WinExec's results: above 31 the program was started; otherwise the reason.
inline constexpr unsigned WINEXEC_STARTED = 33;
inline constexpr unsigned WINEXEC_FILE_NOT_FOUND = 2;
inline constexpr unsigned WINEXEC_PATH_NOT_FOUND = 3;

inline constexpr unsigned SW_SHOW_VALUE = 5;

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;

    // Starts `commandLine` and returns at once, never waiting for it.
    virtual unsigned WinExec(const std::string& commandLine, unsigned showWindow) = 0;

    // Starts the script `scriptName` (found as WinExec finds it) in a shown
    // console, the messages going to the local channel `channel` (a socket
    // path on POSIX, a pipe name on Windows), and returns at once. False
    // when it could not be started this way; the caller then starts it with
    // WinExec. The console runs the script as WinExec's would even when the
    // channel cannot be reached.
    virtual bool StartWithMessages(const std::string& scriptName, const std::string& channel) = 0;
};

// The operating system's start: WinExec itself on Windows; on POSIX a
// terminal window running our command interpreter on the named script.
ProcessStarter& SystemProcessStarter();

// The starter that kw::WinExec uses: the system's, unless a test has put a
// double in its place with ScopedOverride<ProcessStarter>.
inline ProcessStarter& CurrentProcessStarter()
{
    return Seam<ProcessStarter>::Current(SystemProcessStarter);
}

// WinExec as the program calls it, through the current starter. A null
// command line starts nothing.
unsigned WinExec(const char* cmdLine, unsigned uCmdShow);

} // namespace kw
