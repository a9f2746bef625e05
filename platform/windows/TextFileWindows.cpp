// Text-file output on Windows: CreateFileA, WriteFile and CloseHandle, each
// failure raised with GetLastError's code as it is, and FormatMessage's texts.

#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "platform/core/TextFileOs.h"
#include "platform/windows/FileHandle.h"

#include <cstdint>
#include <utility>

#include <windows.h>

namespace kw {

namespace {
// Every failure here leaves as EInOutError carrying the Windows error code unchanged.
[[noreturn]] void RaiseInOutError(DWORD error)
{
    throw EInOutError(static_cast<int>(error));
}

// Handles travel as long long; going through intptr_t keeps the pointer's bits both ways, the
// reverse of the cast in OsCreateAlways.
HANDLE AsHandle(long long handle)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}
} // namespace

long long OsCreateAlways(const std::string& name)
{
    // Replaces any existing file; while it is open, others may read it but not write or delete it.
    HANDLE file = ::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        RaiseInOutError(::GetLastError());
    return static_cast<long long>(reinterpret_cast<intptr_t>(file));
}

void OsWrite(long long handle, const char* data, std::size_t size)
{
    // OsInvalidHandle is refused up front with ERROR_INVALID_HANDLE rather than handed to
    // WriteFile.
    if (handle == OsInvalidHandle)
        RaiseInOutError(ERROR_INVALID_HANDLE);
    if (const DWORD error = WriteAll(AsHandle(handle), std::string_view(data, size)); error != 0)
        RaiseInOutError(error);
}

void OsClose(long long handle)
{
    if (handle == OsInvalidHandle)
        RaiseInOutError(ERROR_INVALID_HANDLE);
    if (!::CloseHandle(AsHandle(handle)))
        RaiseInOutError(::GetLastError());
}

// Ignores a failed close, so it never throws.
void OsCloseUnchecked(long long handle) noexcept
{
    ::CloseHandle(AsHandle(handle));
}

std::string SystemErrorText(int osError)
{
    char* buffer = nullptr;
    // The system allocates the text, which is freed with LocalFree below; an unknown code gives
    // length 0, so an empty string goes to the trimmer.
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(osError), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length ? std::string(buffer, length) : std::string();
    if (buffer)
        ::LocalFree(buffer);
    return TrimSystemErrorText(std::move(text));
}

} // namespace kw
