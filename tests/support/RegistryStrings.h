#pragma once
// Windows: string values of the registry as another program reads and
// writes them, byte for byte in the ANSI code page, without the terminating
// zero; for the tests to read back what the program stored, and to store
// what it must find.

#include <optional>
#include <string>

#include <windows.h>

namespace kw::test {

// The program's key under HKEY_LOCAL_MACHINE.
inline constexpr const char* MachineProgramKey = "SOFTWARE\\Kestrelwork";

// The value, when it is a string (REG_SZ).
inline std::optional<std::string> StoredString(HKEY root, const char* path, const char* name)
{
    char data[1024];
    DWORD type = 0, size = sizeof data;
    if (::RegGetValueA(root, path, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size == 0)
        return std::nullopt;
    return std::string(data, size - 1);
}

inline bool StoreString(HKEY root, const char* path, const char* name, const std::string& bytes)
{
    return ::RegSetKeyValueA(root, path, name, REG_SZ, bytes.c_str(), static_cast<DWORD>(bytes.size() + 1)) ==
           ERROR_SUCCESS;
}

} // namespace kw::test
