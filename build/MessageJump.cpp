// A double-click on a compiler's message line in the log panel takes the
// editor to the place the line names, "FILE:LINE:COLUMN:" or "FILE:LINE:",
// when FILE is the file in the editor; for another file the status bar says
// so. The log panel itself is never changed.

#include "app/MainWindow.h"
#include "platform/core/BuildMessages.h"
#include "platform/qt/Dispatch.h"
#include "platform/qt/Text.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <filesystem>

namespace kw {

namespace {

// Puts the log panel's caret on the line under the mouse before the handler
// reads it; the panel's own double-click (selecting a word) still follows.
class DoubleClickFilter : public QObject {
public:
    explicit DoubleClickFilter(TForm1* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            form_->Memo1->setTextCursor(form_->Memo1->cursorForPosition(mouse->position().toPoint()));
            GuardedDispatch([this] { form_->Memo1DblClick(form_->Memo1); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1* form_;
};

// The same file, however the compiler spelled its path.
bool IsFileInEditor(const std::string& file)
{
    if (CurrentSourcePath().empty())
        return false;
    std::error_code failure;
    return std::filesystem::equivalent(file, CurrentSourcePath(), failure) && !failure;
}

// The caret at the column (1 for none; a column past the line's end stops at
// it), the line marked as a whole.
void GoTo(TRichEdit& editor, const MessageLocation& location)
{
    QTextDocument& document = *editor.document();
    const int lineIndex = std::min(location.line, document.blockCount()) - 1;
    const QTextBlock line = document.findBlockByNumber(lineIndex);
    const int column = std::clamp(location.column - 1, 0, line.length() - 1);
    QTextCursor caret(line);
    caret.setPosition(line.position() + column);
    editor.setTextCursor(caret);

    QTextEdit::ExtraSelection marked;
    marked.cursor = caret;
    marked.format.setBackground(editor.palette().highlight());
    marked.format.setForeground(editor.palette().highlightedText());
    marked.format.setProperty(QTextFormat::FullWidthSelection, true);
    editor.setExtraSelections({marked});
    editor.ensureCursorVisible();
    editor.setFocus();
}

} // namespace

void TForm1::CreateMessageJump()
{
    Memo1->viewport()->installEventFilter(new DoubleClickFilter(this));
    // The mark goes once the caret moves on.
    connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!RichEdit1->extraSelections().isEmpty() &&
            RichEdit1->extraSelections().first().cursor.block() != RichEdit1->textCursor().block())
            RichEdit1->setExtraSelections({});
    });
}

void TForm1::Memo1DblClick(TObject*)
{
    const std::string line = ToAnsi(Memo1->textCursor().block().text());
    const std::optional<MessageLocation> location = LocationOf(line);
    if (!location)
        return;
    if (!IsFileInEditor(location->file)) {
        StatusBar1->showMessage(QStringLiteral("%1 is not the file in the editor").arg(ToQString(location->file)),
                                10000);
        return;
    }
    GoTo(*RichEdit1, *location);
}

} // namespace kw
