#pragma once
// TRichEdit: the source editor's rich-text editing control.

#include "editor/SourceText.h"

#include <QMenu>
#include <QTextEdit>

#include <memory>
#include <string>
#include <string_view>

namespace kw {

class TRichEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit TRichEdit(QWidget* parent);

    // The menu a right click in the text opens, at the mouse position.
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    // How file contents are read: false reads an RTF document formatted,
    // true reads everything as plain text (an RTF document shows as markup).
    bool PlainText = false;

    // Replaces the whole text with a file's content: as an RTF document in
    // rich-text mode when it is one, otherwise as plain text, which always
    // succeeds.
    void LoadFromFileContent(std::string_view bytes);

    // The whole text as plain text, lines ending CR LF, in the encoding the
    // last opened file came in.
    std::string PlainTextForSaving() const;

    // Empty text in a fresh document with nothing to undo, as at start-up;
    // the text mode stays as it is.
    void StartEmpty();

    // Whether the text holds changes since it was last loaded, saved or
    // emptied (undoing them all counts as no change).
    bool Modified() const;
    // The text as it now stands counts as saved.
    void MarkSaved();

signals:
    // Modified() has changed, by typing, by undoing or by a new document.
    void ModifiedChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void HideInactiveSelection();
    std::unique_ptr<QTextDocument> NewDocument() const;
    void ShowDocument(std::unique_ptr<QTextDocument> filled);
    void FollowModification();
    bool LoadRtf(std::string_view bytes);
    void LoadPlain(std::string_view bytes);

    SourceEncoding encoding_ = NewTextEncoding();
    QMenu* popupMenu_ = nullptr;
};

} // namespace kw
