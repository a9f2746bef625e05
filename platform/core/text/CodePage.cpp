/*
 * UTF-8 is only validated and copied, Windows-1252 goes through its table one byte at a time, and
 * any other code page goes to the system's conversion.
 */
#include "platform/core/text/CodePage.h"

#include "platform/core/text/Utf8.h"
#include "platform/core/text/Windows1252.h"

namespace kw {

std::optional<std::string> DecodeCodePage(std::string_view bytes, unsigned codePage)
{
    if (codePage == CodePageUtf8)
        return IsValidUtf8(bytes) ? std::optional<std::string>(std::string(bytes)) : std::nullopt;
    if (codePage == CodePageWindows1252) {
        std::string out;
        // A guess for a few non-ASCII bytes; the string still grows as needed.
        out.reserve(bytes.size() + bytes.size() / 4);
        for (const char c : bytes)
            AppendUtf8(out, Windows1252Character(static_cast<unsigned char>(c)));
        return out;
    }
    return SystemDecodeCodePage(bytes, codePage);
}

std::optional<std::string> EncodeCodePage(std::string_view utf8, unsigned codePage)
{
    if (codePage == CodePageUtf8)
        return IsValidUtf8(utf8) ? std::optional<std::string>(std::string(utf8)) : std::nullopt;
    if (codePage == CodePageWindows1252) {
        std::string out;
        out.reserve(utf8.size());
        for (std::size_t i = 0; i < utf8.size();) {
            char32_t c = 0;
            const std::size_t length = Utf8SequenceLength(utf8, i, &c);
            // A malformed sequence (length 0) or a character with no Windows-1252 byte fails the
            // whole conversion; nothing is replaced.
            const auto byte = length ? Windows1252Byte(c) : std::nullopt;
            if (!byte)
                return std::nullopt;
            out += static_cast<char>(*byte);
            i += length;
        }
        return out;
    }
    return SystemEncodeCodePage(utf8, codePage);
}

} // namespace kw
