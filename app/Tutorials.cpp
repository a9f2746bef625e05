// The main menu's three tutorial entries. The pages are our own, installed
// with the program, so that they can be read offline and say nothing we
// cannot vouch for; the user's browser shows them.

#include "app/MainWindow.h"

#include "platform/core/DocumentOpener.h"
#include "platform/core/Exceptions.h"
#include "platform/qt/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kw {

namespace {

// The build gives the pages' folder relative to the program's own, as they
// are installed and as they lie in the build folder.
QString TutorialPage(const char* name)
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/" KW_TUTORIALS_FROM_PROGRAM));
    return QDir::toNativeSeparators(QDir::cleanPath(folder.absoluteFilePath(QLatin1String(name))));
}

void ShowTutorial(const char* name)
{
    const QString page = TutorialPage(name);
    // Built by appending: GCC 12 at -O3 takes "\"" + text for an
    // overlapping copy that cannot happen (-Wrestrict).
    std::string shown = "\"";
    shown += ToAnsi(page);
    shown += '"';
    if (!QFileInfo(page).isFile())
        throw Exception("The tutorial page " + shown + " is missing: install Kestrelwork again to get it back");
    const std::string problem = CurrentDocumentOpener().Open(std::filesystem::path(page.toStdU16String()));
    if (!problem.empty())
        throw Exception("The tutorial page " + shown + " could not be shown: " + problem);
}

} // namespace

void TForm1::OnlineCPPTutorial1Click(TObject*)
{
    ShowTutorial("cpp-basics.html");
}

void TForm1::OnlineSDLGP2XTutorial1Click(TObject*)
{
    ShowTutorial("gp2x-tutorial.html");
}

void TForm1::OnlineSDLGP2XTutorial2Click(TObject*)
{
    ShowTutorial("sdl-gp2x-tutorial.html");
}

} // namespace kw
