#include "platform/core/text/Windows1252.h"

namespace kw {

std::optional<unsigned char> Windows1252Byte(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    // Only 0x80 to 0x9F differ from their code point.
    for (std::size_t i = 0; i < 0x20; ++i) {
        if (Windows1252UpperHalf[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace kw
