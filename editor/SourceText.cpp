/*
 * Converts a file's bytes to the UTF-8 text the editor shows and back again. DecodeSource chooses
 * UTF-8, Windows-1252 or another code page and returns that choice with the text. EncodeSource
 * takes the choice back to build the bytes to save.
 */
#include "editor/SourceText.h"

#include "platform/core/text/Utf8.h"

namespace kw {

std::string Windows1252ToUtf8(std::string_view bytes)
{
    return DecodeCodePage(bytes, CodePageWindows1252).value_or(std::string());
}

DecodedSource DecodeSource(std::string_view bytes, unsigned codePage)
{
    if (codePage == CodePageUtf8) {
        if (IsValidUtf8(bytes))
            return {std::string(bytes), SourceEncoding::Utf8};
    } else if (codePage != CodePageWindows1252) {
        std::optional<std::string> text = DecodeCodePage(bytes, codePage);
        // A decoding is kept only if re-encoding gives back exactly the file's bytes, so that
        // saving it unchanged rewrites the same file.
        if (text && EncodeCodePage(*text, codePage) == bytes)
            return {std::move(*text), SourceEncoding::AnsiCodePage};
    }
    // Reached for invalid UTF-8, for code page 1252 itself, and when the code page fails the round
    // trip.
    return {Windows1252ToUtf8(bytes), SourceEncoding::Windows1252};
}

SourceEncoding NewTextEncoding(unsigned codePage)
{
    switch (codePage) {
    case CodePageUtf8:
        return SourceEncoding::Utf8;
    case CodePageWindows1252:
        return SourceEncoding::Windows1252;
    default:
        return SourceEncoding::AnsiCodePage;
    }
}

std::string EncodeSource(std::string_view utf8, SourceEncoding encoding, unsigned codePage)
{
    std::optional<std::string> bytes;
    switch (encoding) {
    case SourceEncoding::Utf8:
        break;
    case SourceEncoding::Windows1252:
        bytes = EncodeCodePage(utf8, CodePageWindows1252);
        break;
    case SourceEncoding::AnsiCodePage:
        bytes = EncodeCodePage(utf8, codePage);
        break;
    }
    // Utf8 leaves bytes empty, as does a failed encoding, so the text goes out as UTF-8.
    return bytes ? std::move(*bytes) : std::string(utf8);
}

} // namespace kw
