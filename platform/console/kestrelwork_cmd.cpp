// kestrelwork-cmd [--messages CHANNEL] SCRIPT: runs a build script in the
// current terminal. The program starts it in a new terminal window; when it
// ends, the window closes. With --messages, the compiler's lines and the
// endings also go to the program listening on the local socket CHANNEL.

#include "platform/console/CommandInterpreter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--messages")
        return kw::RunScriptFile(argv[3], argv[2]);
    if (argc != 2) {
        std::fputs("usage: kestrelwork-cmd [--messages CHANNEL] SCRIPT\n", stderr);
        return 2;
    }
    return kw::RunScriptFile(argv[1]);
}
