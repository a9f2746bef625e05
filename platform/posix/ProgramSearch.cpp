/*
 * Finds programs by splitting PATH, or confstr's standard folders when PATH is unset, and trying
 * the name in each folder in order. A candidate counts when the caller's match accepts it, or,
 * without a match, when it is a regular file the process may execute.
 */
#include "platform/posix/ProgramSearch.h"

#include "platform/core/SearchPath.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace kw {

std::string StandardProgramFolders()
{
    // A null buffer makes confstr return the size needed, counting the terminating NUL; 0 means no
    // value.
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0)
        return {};
    std::string folders(size, '\0');
    ::confstr(_CS_PATH, folders.data(), size);
    // Drops the NUL that confstr wrote at the end.
    folders.resize(size - 1);
    return folders;
}

std::vector<std::filesystem::path> SearchListFolders(std::string_view list)
{
    std::vector<std::filesystem::path> folders;
    for (std::size_t start = 0;;) {
        const std::size_t end = list.find(':', start);
        // "a::b" yields an empty middle entry, and a trailing ":" or an empty list yields an empty
        // one.
        folders.emplace_back(list.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return folders;
        start = end + 1;
    }
}

std::vector<std::filesystem::path> SearchPathFolders()
{
    const char* path = std::getenv("PATH");
    return SearchListFolders(path ? std::string(path) : StandardProgramFolders());
}

std::vector<std::string> SearchFolders()
{
    const std::vector<std::filesystem::path> folders = SearchPathFolders();
    return {folders.begin(), folders.end()};
}

bool IsProgramFile(const std::filesystem::path& file)
{
    struct stat info {};
    return !file.empty() && ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && ::access(file.c_str(), X_OK) == 0;
}

std::optional<std::string> FindOnPath(const std::string& name, const ProgramMatch& match)
{
    for (const std::string& folder : SearchFolders()) {
        // An empty entry leaves the name alone, relative to the current directory.
        const std::string candidate = folder.empty() ? name : folder + "/" + name;
        if (match) {
            if (auto found = match(candidate))
                return found;
        } else if (IsProgramFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace kw
