/*
 * Loops of ReadFile and WriteFile over a synchronous handle, each going piece by piece until done
 * and returning 0 or the failing call's GetLastError code.
 */
#include "platform/windows/FileHandle.h"

namespace kw {

DWORD ReadAll(HANDLE file, std::string& bytes)
{
    // A 64 KiB stack buffer; only a read that returns 0 bytes ends the loop as end of file.
    char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr))
            return ::GetLastError();
        if (got == 0)
            return 0;
        bytes.append(buffer, got);
    }
}

DWORD WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        // One call writes at most a DWORD's worth; 1 GiB keeps well inside it.
        const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return ::GetLastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    return 0;
}

} // namespace kw
