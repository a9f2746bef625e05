// The code page the user's Windows is set to, converted by the system itself
// through UTF-16.

#include "platform/core/text/CodePage.h"
#include "platform/windows/WideText.h"

#include <windows.h>

namespace kw {

unsigned SystemAnsiCodePage()
{
    return ::GetACP();
}

std::optional<std::string> SystemDecodeCodePage(std::string_view bytes, unsigned codePage)
{
    const std::optional<std::wstring> wide = WideFromCodePage(bytes, codePage, Conversion::Strict);
    return wide ? CodePageFromWide(*wide, CP_UTF8, Conversion::Strict) : std::nullopt;
}

std::optional<std::string> SystemEncodeCodePage(std::string_view utf8, unsigned codePage)
{
    const std::optional<std::wstring> wide = WideFromCodePage(utf8, CP_UTF8, Conversion::Strict);
    return wide ? CodePageFromWide(*wide, codePage, Conversion::Strict) : std::nullopt;
}

} // namespace kw
