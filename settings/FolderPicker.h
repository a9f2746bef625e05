#pragma once
// uBrowseForFolder: asks the user for a folder with the system's folder
// browser. The browser has no owner window, so the window that asked stays
// usable while it is open.

#include "platform/core/FolderBrowser.h"

#include <string>

namespace kw {

// The initial folder of the latest call, empty or not; the callback reads it.
extern std::string BrowseInitialFolder;

// On initialisation, selects and shows BrowseInitialFolder in the browser;
// every other message is ignored. Returns 0 in every case.
int BrowseInitCallback(BrowseWindow window, unsigned message, BrowseParam parameter, BrowseParam data);

// Shows the browser with `text` above the folder tree and returns the chosen
// folder's full path, or "" when the user cancelled or the item has no
// file-system path. A non-empty `initialFolder` is selected when the browser
// opens; an empty one installs no callback.
std::string BrowseForFolder(const std::string& text, const std::string& initialFolder);

} // namespace kw
