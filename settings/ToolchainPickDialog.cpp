/*
 * Shows the candidates as a modal list with one row per candidate, in the order given. A row's
 * index is therefore the candidate's index in the vector that PickToolchain received. The first
 * row starts selected. OK or a double-click accepts the dialog, Cancel rejects it, and
 * PickToolchain turns a rejection into no pick.
 */
#include "settings/ToolchainPickDialog.h"

#include "platform/qt/Text.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kw {

namespace {

// The note is added in parentheses only when it is non-empty. A candidate with no note shows only
// its name.
QString NameWithNote(const ToolchainCandidate& candidate)
{
    const std::string note = candidate.Note();
    return ToQString(note.empty() ? candidate.Name() : candidate.Name() + " (" + note + ")");
}

} // namespace

ToolchainPickDialog::ToolchainPickDialog(QWidget* parent, const std::vector<ToolchainCandidate>& candidates)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ToolchainPickDialog"));
    setWindowTitle(QStringLiteral("Choose a Toolchain"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("AutoConfig Module found these toolchains. Choose the one to fill in:"), this);
    layout->addWidget(text);

    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("ToolchainList"));
    List->setAccessibleName(QStringLiteral("Toolchains found"));
    List->setRootIsDecorated(false);
    List->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Target machine"),
                           QStringLiteral("Folder")});
    for (const ToolchainCandidate& candidate : candidates) {
        // The values follow the header order. Each row is created with List as its parent, so the
        // list owns it.
        auto* row = new QTreeWidgetItem(List, {NameWithNote(candidate), ToQString(candidate.version),
                                               ToQString(candidate.machine), PathToQString(candidate.folder)});
        // The name and folder columns repeat their full text as tooltips.
        row->setToolTip(0, row->text(0));
        row->setToolTip(3, row->text(3));
    }
    List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // An empty list has no item 0. Its current item then stays unset, and Selected returns none.
    if (List->topLevelItemCount() > 0)
        List->setCurrentItem(List->topLevelItem(0));
    text->setBuddy(List);
    layout->addWidget(List);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(List, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(560, 220);
}

std::optional<std::size_t> ToolchainPickDialog::Selected() const
{
    // A missing current item gives -1, which is turned into no selection rather than a size_t.
    const int row = List->indexOfTopLevelItem(List->currentItem());
    if (row < 0)
        return std::nullopt;
    return static_cast<std::size_t>(row);
}

std::optional<std::size_t> PickToolchain(QWidget* parent, const std::vector<ToolchainCandidate>& candidates)
{
    ToolchainPickDialog dialog(parent, candidates);
    // Cancel, Escape or closing the window all return something other than Accepted.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Selected();
}

} // namespace kw
