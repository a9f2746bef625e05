// Windows paths are UTF-16; the program's strings are in the ANSI code page.

#include "platform/core/AnsiPath.h"
#include "platform/windows/WideText.h"

#include <windows.h>

namespace kw {

std::filesystem::path PathFromAnsi(std::string_view ansi)
{
    // Every byte string is some name: what Windows' own A functions would
    // open for it.
    return std::filesystem::path(WideFromCodePage(ansi, CP_ACP, Conversion::Lenient).value_or(std::wstring()));
}

std::optional<std::string> AnsiFromPath(const std::filesystem::path& path)
{
    return CodePageFromWide(path.native(), CP_ACP, Conversion::Strict);
}

std::string AnsiForDisplay(const std::filesystem::path& path)
{
    return CodePageFromWide(path.native(), CP_ACP, Conversion::Lenient).value_or(std::string());
}

std::optional<std::filesystem::path> EnvironmentFolder(const char* name)
{
    const std::optional<std::wstring> wideName = WideFromCodePage(name, CP_ACP, Conversion::Lenient);
    if (!wideName)
        return std::nullopt;
    // The process's own environment, as the programs it starts get it.
    const DWORD size = ::GetEnvironmentVariableW(wideName->c_str(), nullptr, 0);
    if (size <= 1)
        return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wideName->c_str(), value.data(), size);
    if (length == 0 || length >= size)
        return std::nullopt;
    value.resize(length);
    return std::filesystem::path(value);
}

} // namespace kw
