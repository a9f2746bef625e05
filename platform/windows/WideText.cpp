/*
 * Converts between byte code pages and UTF-16 with the two-call pattern of MultiByteToWideChar and
 * WideCharToMultiByte: the first call asks for the length, the second fills a buffer of exactly
 * that size. Strict conversion turns an invalid or replaced character into nullopt, while lenient
 * conversion lets the system substitute.
 */
#include "platform/windows/WideText.h"

#include <climits>

#include <windows.h>

namespace kw {

std::optional<std::wstring> WideFromCodePage(std::string_view bytes, unsigned codePage, Conversion conversion)
{
    if (bytes.empty())
        return std::wstring();
    // The API counts in int, so longer input cannot be passed.
    if (bytes.size() > INT_MAX)
        return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    const DWORD flags = conversion == Conversion::Strict ? MB_ERR_INVALID_CHARS : 0;
    const int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    // Also 0 when strict mode meets an invalid byte sequence.
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length) != length)
        return std::nullopt;
    return wide;
}

std::optional<std::string> CodePageFromWide(std::wstring_view wide, unsigned codePage, Conversion conversion)
{
    if (wide.empty())
        return std::string();
    if (wide.size() > INT_MAX)
        return std::nullopt;
    const int size = static_cast<int>(wide.size());
    const bool strict = conversion == Conversion::Strict;
    // UTF-8 takes neither the flags nor the question whether a character
    // was replaced; strictly, it refuses a lone surrogate.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? (strict ? WC_ERR_INVALID_CHARS : 0) : (strict ? WC_NO_BEST_FIT_CHARS : 0);
    BOOL replaced = FALSE;
    BOOL* asked = utf8 ? nullptr : &replaced;
    const int length = ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, asked);
    // With best fit off, a character the code page lacks sets replaced, so a Greek letter encoded
    // for a Western page fails strictly.
    if (length <= 0 || (strict && replaced))
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (::WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr, asked) != length ||
        (strict && replaced))
        return std::nullopt;
    return bytes;
}

} // namespace kw
