// Documents open through xdg-open, which asks the desktop for the program
// the user chose for the kind of file (the browser for a web page). It is
// started detached: a browser that xdg-open runs in its own stead may live
// for hours, and the program must not wait for it nor end it on exit.

#include "platform/core/DocumentOpener.h"
#include "platform/posix/DetachedStart.h"
#include "platform/posix/ProgramSearch.h"

#include <optional>

namespace kw {

namespace {

class PosixDocumentOpener : public DocumentOpener {
public:
    std::string Open(const std::filesystem::path& file) override
    {
        const std::optional<std::string> opener = FindOnPath("xdg-open");
        if (!opener)
            return "No program that opens documents was found (xdg-open, from the package xdg-utils)";
        if (!StartDetached({*opener, file.string()}))
            return "\"" + *opener + "\" could not be started";
        return {};
    }
};

} // namespace

DocumentOpener& SystemDocumentOpener()
{
    static PosixDocumentOpener opener;
    return opener;
}

} // namespace kw
