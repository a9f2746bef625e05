// The editor's pop-up menu: the editing control's undo and redo, the
// tool bar's four editing commands, and Select All. Each entry is offered
// only when it can act on the text as it is when the menu opens.

#include "app/MainWindow.h"

#include <QTextDocument>

namespace kw {

void TForm1::PopupMenu1Popup(TObject*)
{
    const bool selection = RichEdit1->textCursor().hasSelection();
    Undo1->setEnabled(RichEdit1->document()->isUndoAvailable());
    Redo1->setEnabled(RichEdit1->document()->isRedoAvailable());
    Cut1->setEnabled(selection);
    Copy1->setEnabled(selection);
    Paste1->setEnabled(RichEdit1->canPaste());
    Delete1->setEnabled(selection);
    SelectAll1->setEnabled(!RichEdit1->document()->isEmpty());
}

void TForm1::Undo1Click(TObject*)
{
    RichEdit1->undo();
}

void TForm1::Redo1Click(TObject*)
{
    RichEdit1->redo();
}

void TForm1::Cut1Click(TObject* Sender)
{
    SpeedButton4Click(Sender);
}

void TForm1::Copy1Click(TObject* Sender)
{
    SpeedButton5Click(Sender);
}

void TForm1::Paste1Click(TObject* Sender)
{
    SpeedButton6Click(Sender);
}

void TForm1::Delete1Click(TObject* Sender)
{
    SpeedButton7Click(Sender);
}

void TForm1::SelectAll1Click(TObject*)
{
    RichEdit1->selectAll();
}

} // namespace kw
