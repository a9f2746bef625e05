// Documents open through the shell, with the program the user chose for
// the kind of file (the browser for a web page), as a double-click would.

#include "platform/core/DocumentOpener.h"
#include "platform/core/TextFile.h"

#include <windows.h>
#include <shellapi.h>

namespace kw {

namespace {

class WindowsDocumentOpener : public DocumentOpener {
public:
    std::string Open(const std::filesystem::path& file) override
    {
        // The wide call takes the path as the file system spells it, whatever
        // the ANSI code page can show.
        const auto result = reinterpret_cast<INT_PTR>(
            ::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (result > 32)
            return {};
        if (result == SE_ERR_NOASSOC || result == SE_ERR_ASSOCINCOMPLETE)
            return "No program is set to open files of this kind";
        // The shell's other results below 32 are system error codes.
        return SystemErrorText(static_cast<int>(result));
    }
};

} // namespace

DocumentOpener& SystemDocumentOpener()
{
    static WindowsDocumentOpener opener;
    return opener;
}

} // namespace kw
