// The two fonts on Windows are the system's own. "MS Sans Serif" is a bitmap
// font there, made for a few sizes, and Qt asks the system for each of them
// by its cell height as if it were the character height: 8 points come out
// as 10. So the windows take outline fonts only, and for "MS Sans Serif" the
// system's outline twin of it, "Microsoft Sans Serif", or where that is
// missing "Tahoma", which Windows itself puts in place of the dialog font.
//
// Wine, as Debian installs it, has neither in a new prefix: its own copies
// lie where Wine 8 no longer looks, and the faces it does offer are the
// build machine's. There, without a stand-in, Qt falls back to the system's
// default face, a serif one, and the tool bar's selectors cut their text
// off. So each of the two stands in for the other and, after them, the
// sans faces this system has of those nearest to them in width: the ones
// every Windows has, then the metric twins of Arial that Linux
// distributions carry, then DejaVu Sans, condensed (near Tahoma in width)
// and plain (the widest), last. A face stands in
// only when the system gives that face itself, not one of its own
// replacements, and its line at the windows' 8 points is no taller than
// Tahoma's, so that it fits the status bar and the selectors as designed.

#include "platform/qt/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace kw {

const QFont::StyleStrategy SystemFontStrategy = QFont::ForceOutline;

namespace {

// Nearest to Tahoma's and MS Sans Serif's widths first.
constexpr const char* SansFaces[] = {
    "Microsoft Sans Serif", "Tahoma", "Arial", "Segoe UI", "Liberation Sans", "Arimo", "Nimbus Sans",
    "Nimbus Sans L", "FreeSans", "DejaVu Sans Condensed", "DejaVu Sans", "Verdana",
};

// Tahoma's line height at 8 points (11 pixels): 14 pixels.
constexpr int TallestLine = 14;

bool FitsTheWindows(const QString& face)
{
    QFont font = VclFont(face.toLatin1().constData());
    return QFontInfo(font).family().compare(face, Qt::CaseInsensitive) == 0
           && QFontMetrics(font).height() <= TallestLine;
}

// The faces of the list the system has and that fit, in the list's order,
// leaving out `font`.
QStringList StandIns(const QStringList& installed, const char* font)
{
    QStringList found;
    for (const char* face : SansFaces) {
        const QString name = QString::fromLatin1(face);
        if (name.compare(QString::fromLatin1(font), Qt::CaseInsensitive) != 0
            && installed.contains(name, Qt::CaseInsensitive) && FitsTheWindows(name))
            found << name;
    }
    return found;
}

} // namespace

void LoadSystemFonts()
{
    const QStringList installed = QFontDatabase::families();
    for (const char* font : {MsSansSerif, Tahoma}) {
        const QString name = QString::fromLatin1(font);
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, StandIns(installed, font));
    }
}

} // namespace kw
