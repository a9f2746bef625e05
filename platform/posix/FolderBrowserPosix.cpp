/*
 * Implements the folder browser as a Qt dialog. The constructor builds a plain-text prompt, a
 * read-only file system model that lists only folders, a tree that shows just their names, and OK
 * and Cancel buttons. Run shows the dialog, sends the caller's initialisation message, and runs a
 * local event loop until the dialog finishes, then returns the chosen path converted to the
 * program's strings. SendBrowserMessage reaches HandleMessage by casting the window value the
 * callback received back to the dialog. ShowFolder records shownFolder_, which the directoryLoaded
 * handler uses to scroll again as folders arrive.
 */
#include "platform/posix/FolderBrowserPosix.h"

#include "platform/qt/Text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

namespace kw {

namespace {

// Initial size in pixels, applied by resize() at the end of the constructor.
constexpr int BrowserWidth = 320;
constexpr int BrowserHeight = 380;

} // namespace

FolderBrowser::FolderBrowser(const QString& text, BrowseCallback callback, BrowseParam data)
    : callback_(callback), data_(data)
{
    setObjectName(QStringLiteral("FolderBrowser"));
    setWindowTitle(QStringLiteral("Browse For Folder"));

    // The caller's text is shown as it is, never read as markup.
    auto* prompt = new QLabel(text, this);
    prompt->setObjectName(QStringLiteral("BrowseText"));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);

    folders_ = new QFileSystemModel(this);
    folders_->setReadOnly(true);
    // There is no QDir::Files in the filter, so only folders are listed; Hidden adds dot-folders,
    // and NoDotAndDotDot keeps "." and ".." out of the tree.
    folders_->setFilter(QDir::AllDirs | QDir::Drives | QDir::Hidden | QDir::NoDotAndDotDot);
    folders_->setRootPath(QDir::rootPath());

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("FolderTree"));
    tree_->setAccessibleName(QStringLiteral("Folders"));
    tree_->setModel(folders_);
    tree_->setHeaderHidden(true);
    // Column 0 holds the name; starting at 1 hides every other column the model offers.
    for (int column = 1; column < folders_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("OkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Every selection change re-checks whether a folder is selected, so OK follows the selection.
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FolderBrowser::UpdateOkButton);
    // Folders are read in the background; the one to show may arrive later.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this] {
        // Runs for each folder the model finishes loading, so the recorded folder is scrolled to
        // again once its rows exist.
        if (!shownFolder_.isEmpty())
            tree_->scrollTo(folders_->index(shownFolder_));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(tree_, 1);
    layout->addWidget(buttons);
    resize(BrowserWidth, BrowserHeight);

    // The root is opened first so that its top-level folders are listed before the home folder is
    // shown.
    tree_->expand(folders_->index(QDir::rootPath()));
    ShowFolder(QDir::homePath());
    // Nothing is selected yet, so OK starts disabled.
    UpdateOkButton();
}

std::string FolderBrowser::Run()
{
    // The browser has no owner, but an open application-modal window would
    // block it: as that window's transient, it stays reachable without
    // disabling the window that asked.
    if (QWidget* asking = QApplication::activeModalWidget()) {
        // Forces a native window, without which windowHandle() would be null before the first
        // show.
        winId();
        windowHandle()->setTransientParent(asking->windowHandle());
    }
    QEventLoop loop;
    // finished is emitted on both accept and reject, so either button ends the loop.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    // Sent after show(), so the callback can already select a folder by message; `this` is the
    // window value that SendBrowserMessage casts back.
    if (callback_)
        callback_(static_cast<QObject*>(this), BrowseInitializedMessage, 0, data_);
    // If the callback already closed the dialog, finished has fired before the loop ran, and
    // exec() would never return.
    if (isVisible())
        loop.exec();
    // A rejected or closed dialog gives "", as does an accepted one with no folder selected.
    return result() == QDialog::Accepted ? ToAnsi(SelectedFolder()) : std::string();
}

std::intptr_t FolderBrowser::HandleMessage(unsigned message, std::uintptr_t wParam, BrowseParam lParam)
{
    // lParam is read as a pointer to a NUL-terminated path in the program's strings.
    if (message == BrowseSetSelectionMessage && wParam == BrowseSelectionIsPath && lParam != 0)
        SelectFolder(ToQString(reinterpret_cast<const char*>(lParam)));
    return 0;
}

void FolderBrowser::SelectFolder(const QString& path)
{
    // Relative paths resolve against the current directory; a path the model does not know gives
    // an invalid index and is ignored.
    const QModelIndex folder = folders_->index(QFileInfo(path).absoluteFilePath());
    if (!folder.isValid() || !folders_->isDir(folder))
        return;
    // Ancestors are expanded before the row becomes current, so the selected row is visible.
    ShowFolder(folders_->filePath(folder));
    tree_->setCurrentIndex(folder);
}

QString FolderBrowser::SelectedFolder() const
{
    const QModelIndexList rows = tree_->selectionModel()->selectedRows();
    if (rows.isEmpty() || !folders_->isDir(rows.first()))
        return {};
    // "/" for the root, and no trailing slash on any other folder.
    return QDir::cleanPath(folders_->filePath(rows.first()));
}

void FolderBrowser::ShowFolder(const QString& path)
{
    shownFolder_ = path;
    const QModelIndex folder = folders_->index(path);
    // Only the folders above are expanded; the folder itself stays closed.
    for (QModelIndex above = folder.parent(); above.isValid(); above = above.parent())
        tree_->expand(above);
    tree_->scrollTo(folder);
}

void FolderBrowser::UpdateOkButton()
{
    // Only a folder can be confirmed.
    ok_->setEnabled(!SelectedFolder().isEmpty());
}

std::intptr_t SendBrowserMessage(BrowseWindow window, unsigned message, std::uintptr_t wParam, BrowseParam lParam)
{
    // Any object that is not a FolderBrowser yields null, and the message is answered with 0.
    auto* browser = qobject_cast<FolderBrowser*>(static_cast<QObject*>(window));
    return browser ? browser->HandleMessage(message, wParam, lParam) : 0;
}

std::string ShowFolderBrowser(const std::string& text, BrowseCallback callback, BrowseParam data)
{
    FolderBrowser browser(ToQString(text), callback, data);
    return browser.Run();
}

} // namespace kw
