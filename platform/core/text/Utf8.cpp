/*
 * Encodes code points as UTF-8 and decodes or checks byte sequences. The decoder rejects cut-off,
 * overlong, surrogate and out-of-range sequences, which keeps EncodeCodePage and IsValidUtf8
 * strict.
 */
#include "platform/core/text/Utf8.h"

namespace kw {

// The code point's range picks the length: U+00E9 is below 0x800 and gives 0xC3 0xA9. The view
// points into `buffer` and lives only as long as it does.
std::string_view EncodeUtf8(char32_t c, Utf8Buffer& buffer)
{
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (c < 0x80) {
        buffer[0] = byte(c);
        return {buffer.data(), 1};
    }
    if (c < 0x800) {
        buffer[0] = byte(0xC0 | (c >> 6));
        buffer[1] = byte(0x80 | (c & 0x3F));
        return {buffer.data(), 2};
    }
    if (c < 0x10000) {
        buffer[0] = byte(0xE0 | (c >> 12));
        buffer[1] = byte(0x80 | ((c >> 6) & 0x3F));
        buffer[2] = byte(0x80 | (c & 0x3F));
        return {buffer.data(), 3};
    }
    buffer[0] = byte(0xF0 | (c >> 18));
    buffer[1] = byte(0x80 | ((c >> 12) & 0x3F));
    buffer[2] = byte(0x80 | ((c >> 6) & 0x3F));
    buffer[3] = byte(0x80 | (c & 0x3F));
    return {buffer.data(), 4};
}

void AppendUtf8(std::string& out, char32_t c)
{
    Utf8Buffer buffer;
    out.append(EncodeUtf8(c, buffer));
}

// Returns the sequence's length, storing its code point when `decoded` is given, or 0 for a bad
// sequence; `at` must lie inside `bytes`.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at, char32_t* decoded)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        if (decoded)
            *decoded = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is rejected before any byte past the end is read.
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // C0 80 decodes to 0, below the two-byte minimum 0x80, so this overlong form fails; surrogates
    // and values above U+10FFFF fail too.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    if (decoded)
        *decoded = value;
    return length;
}

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        // ASCII, the bulk of a source file, needs no decoding.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace kw
