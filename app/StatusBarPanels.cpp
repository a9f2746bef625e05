// What the main window's status bar shows: where the caret is, whether the
// text has unsaved changes, and which file Compile builds. That file is the
// one last opened with Open, whatever was saved since, which nothing else on
// the screen tells.

#include "app/MainWindow.h"

#include "platform/qt/Naming.h"
#include "platform/qt/Text.h"

#include <QTextBlock>
#include <QTextCursor>

namespace kw {

void TForm1::CreateStatusPanels()
{
    CaretPanel = Named(StatusBar1->AddPanel(110), "CaretPanel");
    ModifiedPanel = Named(StatusBar1->AddPanel(70), "ModifiedPanel");
    BuildSourcePanel = Named(StatusBar1->AddPanel(0), "BuildSourcePanel");
    RichEdit1SelectionChange(RichEdit1);
    RichEdit1Change(RichEdit1);
    ShowBuildSource();
}

// Lines as the file has them, not as the editor wraps them; both counted from 1.
void TForm1::RichEdit1SelectionChange(TObject*)
{
    const QTextCursor caret = RichEdit1->textCursor();
    CaretPanel->SetText(QStringLiteral("Line %1, Col %2").arg(caret.blockNumber() + 1).arg(caret.positionInBlock() + 1));
}

void TForm1::RichEdit1Change(TObject*)
{
    ModifiedPanel->SetText(RichEdit1->Modified() ? QStringLiteral("Modified") : QString());
}

void TForm1::ShowBuildSource()
{
    const std::string& source = OpenDialog1->FileName;
    BuildSourcePanel->SetText(source.empty()
                                  ? QStringLiteral("No file opened: Compile builds the file opened with Open")
                                  : ToQString(source));
}

} // namespace kw
