/*
 * BrowseForFolder stores the initial folder in a global before it shows the browser, because the
 * browser passes 0 as the callback's data. BrowseInitCallback reads that global when the browser
 * initialises.
 */
#include "settings/FolderPicker.h"

namespace kw {

std::string BrowseInitialFolder;

int BrowseInitCallback(BrowseWindow window, unsigned message, BrowseParam, BrowseParam)
{
    if (message == BrowseInitializedMessage) {
        SendBrowserMessage(window, BrowseSetSelectionMessage, BrowseSelectionIsPath,
                           reinterpret_cast<BrowseParam>(BrowseInitialFolder.c_str()));
    }
    return 0;
}

std::string BrowseForFolder(const std::string& text, const std::string& initialFolder)
{
    BrowseInitialFolder = initialFolder;
    return ShowFolderBrowser(text, initialFolder.empty() ? nullptr : &BrowseInitCallback, 0);
}

} // namespace kw
