// The console helper, kept inside the program that starts it, so that the
// program stays one file that works wherever it is copied.

#include "platform/windows/ConsoleHelperProgram.h"

// The build links the helper first and names its file in
// KW_CONSOLE_HELPER_FILE; the assembler takes its bytes in as they are.

asm(".section .rdata,\"dr\"\n"
    ".balign 16\n"
    "kw_console_helper_begin:\n"
    ".incbin \"" KW_CONSOLE_HELPER_FILE "\"\n"
    "kw_console_helper_end:\n"
    ".globl kw_console_helper_bytes\n"
    ".balign 8\n"
    "kw_console_helper_bytes:\n"
    ".quad kw_console_helper_begin\n"
    ".quad kw_console_helper_end\n"
    ".text\n");

extern "C" const char* const kw_console_helper_bytes[2];

namespace kw {

std::string_view ConsoleHelperProgram()
{
    return {kw_console_helper_bytes[0],
            static_cast<std::size_t>(kw_console_helper_bytes[1] - kw_console_helper_bytes[0])};
}

} // namespace kw
