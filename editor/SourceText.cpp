#include "editor/SourceText.h"

#include "platform/core/text/Utf8.h"
#include "platform/core/text/Windows1252.h"

namespace kw {

std::string WithCrLfLineBreaks(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes)
        AppendUtf8(out, Windows1252Character(static_cast<unsigned char>(c)));
    return out;
}

DecodedSource DecodeSource(std::string_view bytes)
{
    const std::string text = WithCrLfLineBreaks(bytes);
    if (IsValidUtf8(text))
        return {text, SourceEncoding::Utf8};
    return {Windows1252ToUtf8(text), SourceEncoding::Windows1252};
}

std::string EncodeSource(std::string_view utf8, SourceEncoding encoding)
{
    if (encoding == SourceEncoding::Utf8)
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceLength(utf8, i, &c);
        const auto byte = length ? Windows1252Byte(c) : std::nullopt;
        if (!byte)
            return std::string(utf8);
        out += static_cast<char>(*byte);
        i += length;
    }
    return out;
}

} // namespace kw
