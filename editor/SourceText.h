#pragma once
// The bytes of a source file and the text the editor shows, both ways, in the
// system's ANSI code page.
// - UTF-8 (POSIX): files that are valid UTF-8 are read as UTF-8; any other
//   file is read as Windows-1252, every byte one character, and is saved back
//   the same way, so its bytes survive an open and a save unchanged.
// - Any other code page (Windows): every file is read in that code page, with
//   no guess at UTF-8. A file whose bytes that code page would not give back
//   unchanged (a byte sequence it does not define) is read as Windows-1252
//   instead, as above, so that opening and saving it loses nothing.
// Line ends pass through as they are: the editor's document takes CR LF, LF
// and CR each as one line end, and saving writes CR LF.

#include "platform/core/text/CodePage.h"

#include <string>
#include <string_view>

namespace kw {

enum class SourceEncoding { Utf8, Windows1252, AnsiCodePage };

struct DecodedSource {
    std::string utf8;  // the text, line ends as in the file
    SourceEncoding encoding = SourceEncoding::Utf8;
};

DecodedSource DecodeSource(std::string_view bytes, unsigned codePage = SystemAnsiCodePage());

// How text that was not read from a file (typed into a new document, or an
// RTF document's) is saved.
SourceEncoding NewTextEncoding(unsigned codePage = SystemAnsiCodePage());

// The bytes to save for `utf8` (lines already ending in CR LF). Text that the
// encoding cannot hold goes out as UTF-8, so no character is lost.
std::string EncodeSource(std::string_view utf8, SourceEncoding encoding, unsigned codePage = SystemAnsiCodePage());

std::string Windows1252ToUtf8(std::string_view bytes);

} // namespace kw
