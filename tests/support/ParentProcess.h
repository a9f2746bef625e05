#pragma once
// Windows: the process that started another, as the system's process list
// tells it; 0 when the process is not there. The test programs write down
// their parent with it, and the tests check who started whom.

#include <windows.h>
#include <tlhelp32.h>

namespace kw::test {

inline DWORD ParentOf(DWORD process)
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == process)
            parent = entry.th32ParentProcessID;
    }
    ::CloseHandle(snapshot);
    return parent;
}

} // namespace kw::test
