// The two fonts on POSIX: Debian's fonts-wine carries metric-compatible
// versions of both; without them the system's sans font stands in.

#include "platform/qt/Fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace kw {

const QFont::StyleStrategy SystemFontStrategy = QFont::PreferDefault;

void LoadSystemFonts()
{
    for (const char* file : {"/usr/share/wine/fonts/ms_sans_serif.ttf", "/usr/share/wine/fonts/tahoma.ttf"}) {
        if (QFile::exists(QString::fromLatin1(file)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
}

} // namespace kw
