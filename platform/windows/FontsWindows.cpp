// The two fonts on Windows are the system's own. "MS Sans Serif" is a bitmap
// font there, made for a few sizes, and Qt asks the system for each of them
// by its cell height as if it were the character height: 8 points come out
// as 10. So the windows take outline fonts only, and for "MS Sans Serif" the
// system's outline twin of it, "Microsoft Sans Serif", or where that is
// missing (Wine has none) "Tahoma", which Windows itself puts in place of
// the dialog font.

#include "platform/qt/Fonts.h"

#include <QStringList>

namespace kw {

const QFont::StyleStrategy SystemFontStrategy = QFont::ForceOutline;

void LoadSystemFonts()
{
    QFont::insertSubstitutions(QString::fromLatin1(MsSansSerif),
                               QStringList{QStringLiteral("Microsoft Sans Serif"), QString::fromLatin1(Tahoma)});
}

} // namespace kw
