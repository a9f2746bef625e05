#include "platform/core/SearchPath.h"

#include <cstdlib>
#include <string>

namespace kw {

std::vector<std::filesystem::path> SearchListFolders(std::string_view list)
{
    std::vector<std::filesystem::path> folders;
    std::string entry;
    bool quoted = false;
    for (const char c : std::string(list) + ';') {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            if (!entry.empty())
                folders.emplace_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    return folders;
}

std::vector<std::filesystem::path> SearchPathFolders()
{
    const char* path = std::getenv("PATH");
    return SearchListFolders(path ? path : "");
}

bool IsProgramFile(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

} // namespace kw
