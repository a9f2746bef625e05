// The forwarding program, kept inside the program that writes the wrappers,
// so that the program stays one file that works wherever it is copied.

#include "platform/windows/ForwarderProgram.h"

// The build links the forwarder first and names its file in
// KW_FORWARDER_FILE; the assembler takes its bytes in as they are.

asm(".section .rdata,\"dr\"\n"
    ".balign 16\n"
    "kw_forwarder_begin:\n"
    ".incbin \"" KW_FORWARDER_FILE "\"\n"
    "kw_forwarder_end:\n"
    ".globl kw_forwarder_bytes\n"
    ".balign 8\n"
    "kw_forwarder_bytes:\n"
    ".quad kw_forwarder_begin\n"
    ".quad kw_forwarder_end\n"
    ".text\n");

extern "C" const char* const kw_forwarder_bytes[2];

namespace kw {

std::string_view ForwarderProgram()
{
    return {kw_forwarder_bytes[0], static_cast<std::size_t>(kw_forwarder_bytes[1] - kw_forwarder_bytes[0])};
}

} // namespace kw
