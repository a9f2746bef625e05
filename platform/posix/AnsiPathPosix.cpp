// On POSIX a path is its bytes, and the program's strings are the same bytes.

#include "platform/core/AnsiPath.h"

#include <cstdlib>

namespace kw {

std::filesystem::path PathFromAnsi(std::string_view ansi)
{
    return std::filesystem::path(std::string(ansi));
}

std::optional<std::string> AnsiFromPath(const std::filesystem::path& path)
{
    return path.native();
}

std::string AnsiForDisplay(const std::filesystem::path& path)
{
    return path.native();
}

std::optional<std::filesystem::path> EnvironmentFolder(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace kw
