#include "editor/SourceText.h"

#include "platform/core/text/Utf8.h"
#include "platform/core/text/Windows1252.h"

namespace kw {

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
    if (IsValidUtf8(bytes))
        return {std::string(bytes), SourceEncoding::Utf8};
    return {Windows1252ToUtf8(bytes), SourceEncoding::Windows1252};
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
