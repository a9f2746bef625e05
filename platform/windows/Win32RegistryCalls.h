#pragma once
// The Win32 registry calls the Windows backend makes, behind a seam of their
// own: Wine grants every program every right, so a test that must meet
// "access denied" puts a double here that refuses what Windows would refuse
// a program that is not elevated, and passes the rest to the real registry.

#include "platform/core/ScopedOverride.h"

#include <windows.h>

namespace kw {

class Win32RegistryCalls {
public:
    virtual ~Win32RegistryCalls() = default;

    // RegCreateKeyExA, non-volatile, no class, no security attributes.
    virtual LONG CreateKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result) = 0;
    // RegOpenKeyExA.
    virtual LONG OpenKey(HKEY parent, const char* subKey, REGSAM access, HKEY* result) = 0;
};

// The system's own calls.
Win32RegistryCalls& SystemWin32RegistryCalls();

inline Win32RegistryCalls& CurrentWin32RegistryCalls()
{
    return Seam<Win32RegistryCalls>::Current(SystemWin32RegistryCalls);
}

} // namespace kw
