/*
 * Passes WinExec calls to the current starter; a null command line yields file-not-found.
 */
#include "platform/core/ProcessStart.h"

namespace kw {

unsigned WinExec(const char* cmdLine, unsigned uCmdShow)
{
    if (!cmdLine)
        return WINEXEC_FILE_NOT_FOUND;
    return CurrentProcessStarter().WinExec(cmdLine, uCmdShow);
}

} // namespace kw
