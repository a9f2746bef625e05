#pragma once
// The system's folder browser: the shell's on Windows (SHBrowseForFolderA),
// a window of our own on POSIX. The browser has no owner window and runs a
// message loop of its own until the user confirms or cancels.

#include <cstdint>
#include <string>

namespace kw {

// The shell's types for the browser callback: a window handle (HWND) and a
// message parameter (LPARAM). On POSIX the handle is our browser window.
using BrowseWindow = void*;
using BrowseParam = std::intptr_t;
using BrowseCallback = int (*)(BrowseWindow window, unsigned message, BrowseParam parameter, BrowseParam data);

// The browser's messages that a callback uses.
inline constexpr unsigned BrowseInitializedMessage = 1;      // BFFM_INITIALIZED
inline constexpr unsigned BrowseSetSelectionMessage = 0x466; // BFFM_SETSELECTIONA
inline constexpr std::uintptr_t BrowseSelectionIsPath = 1;   // its wParam: lParam is a path string

// Shows the browser with `text` above the folder tree, the tree starting at
// the top (the desktop; the file system's root on POSIX) and only
// file-system folders confirmable. `callback`, when not null, gets the
// browser's messages with `data`, the first of them BrowseInitializedMessage
// once the browser is shown. Returns the chosen folder's full path, or ""
// when the user cancelled or the item has no file-system path.
std::string ShowFolderBrowser(const std::string& text, BrowseCallback callback, BrowseParam data);

// Sends a message to an open browser (SendMessageA on Windows).
std::intptr_t SendBrowserMessage(BrowseWindow window, unsigned message, std::uintptr_t wParam, BrowseParam lParam);

} // namespace kw
