#include "platform/core/SearchPath.h"

#include "platform/core/AnsiPath.h"

#include <string>

#include <windows.h>

namespace kw {

namespace {

// Split at ";" outside quotes; empty entries dropped.
template <typename Char, typename MakePath>
std::vector<std::filesystem::path> Split(std::basic_string_view<Char> list, MakePath makePath)
{
    std::vector<std::filesystem::path> folders;
    std::basic_string<Char> entry;
    bool quoted = false;
    for (const Char c : std::basic_string<Char>(list) + Char(';')) {
        if (c == Char('"')) {
            quoted = !quoted;
        } else if (c == Char(';') && !quoted) {
            if (!entry.empty())
                folders.push_back(makePath(entry));
            entry.clear();
        } else {
            entry += c;
        }
    }
    return folders;
}

} // namespace

// A compiler's list is bytes in the ANSI code page.
std::vector<std::filesystem::path> SearchListFolders(std::string_view list)
{
    return Split(list, [](const std::string& entry) { return PathFromAnsi(entry); });
}

// PATH as the system keeps it, in UTF-16, so that a folder whose name the
// ANSI code page cannot write is still found.
std::vector<std::filesystem::path> SearchPathFolders()
{
    const DWORD size = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    const DWORD length = size ? ::GetEnvironmentVariableW(L"PATH", path.data(), size) : 0;
    path.resize(length < size ? length : 0);
    return Split(std::wstring_view(path), [](const std::wstring& entry) { return std::filesystem::path(entry); });
}

bool IsProgramFile(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

} // namespace kw
