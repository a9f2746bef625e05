#include "platform/core/SearchPath.h"

#include <cstdlib>
#include <string>

namespace kw {

// Windows separates the entries with semicolons, and an entry may be quoted
// when it holds one.
std::vector<std::filesystem::path> SearchPathFolders()
{
    const char* path = std::getenv("PATH");
    const std::string list = path ? path : "";
    std::vector<std::filesystem::path> folders;
    std::string entry;
    bool quoted = false;
    for (const char c : list + ';') {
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

} // namespace kw
