#pragma once
// The seam for showing a document in the program the user's system has for
// its kind, as a double-click in the file manager would: a web page opens in
// the browser. The program neither waits for that program nor hears from it.

#include "platform/core/ScopedOverride.h"

#include <filesystem>
#include <string>

namespace kw {

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;

    // Hands `file` to the system's handler and returns at once: an empty
    // text when it was handed over, otherwise what stood in the way, in
    // words for the user.
    virtual std::string Open(const std::filesystem::path& file) = 0;
};

// The shell's own handler on Windows; xdg-open on POSIX.
DocumentOpener& SystemDocumentOpener();

// The system's opener, unless a test has put a double in its place with
// ScopedOverride<DocumentOpener>.
inline DocumentOpener& CurrentDocumentOpener()
{
    return Seam<DocumentOpener>::Current(SystemDocumentOpener);
}

} // namespace kw
