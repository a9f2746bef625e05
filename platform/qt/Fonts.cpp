/*
 * Makes the windows' fonts at fixed pixel sizes.
 */
#include "platform/qt/Fonts.h"

#include <cmath>

namespace kw {

QFont VclFont(const char* family, int points)
{
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(QFont::SansSerif, SystemFontStrategy);
    // 10 points: 10 × 96 / 72 = 13.33, rounded to 13 pixels.
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    return font;
}

} // namespace kw
