// The folder browser on Windows: the shell's own.

#include "platform/core/FolderBrowser.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <array>

namespace kw {

namespace {

// What the shell's callback passes on: the caller's callback and data.
struct CallbackTarget {
    BrowseCallback callback;
    BrowseParam data;
};

// The shell calls back with its own calling convention and hands us what we
// gave it as the record's data, so each call reaches its own caller's
// callback, also when one browser is opened from inside another.
int CALLBACK ShellBrowseCallback(HWND window, UINT message, LPARAM parameter, LPARAM targetData)
{
    const auto* target = reinterpret_cast<const CallbackTarget*>(targetData);
    return target->callback(window, message, parameter, target->data);
}

// The item list the browser returns; the shell allocated it with its task
// allocator, which must free it.
class ItemList {
public:
    explicit ItemList(PIDLIST_ABSOLUTE items) : items_(items) {}
    ~ItemList() { ::CoTaskMemFree(items_); }
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    PIDLIST_ABSOLUTE get() const { return items_; }
    explicit operator bool() const { return items_ != nullptr; }

private:
    PIDLIST_ABSOLUTE items_;
};

// The browser wants COM in apartment mode on the calling thread. The Qt
// program's GUI thread has it already (this only counts it once more); a
// thread that has chosen another mode keeps it.
class ComApartment {
public:
    ComApartment() : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment()
    {
        if (initialised_)
            ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

} // namespace

std::intptr_t SendBrowserMessage(BrowseWindow window, unsigned message, std::uintptr_t wParam, BrowseParam lParam)
{
    return ::SendMessageA(static_cast<HWND>(window), message, wParam, lParam);
}

std::string ShowFolderBrowser(const std::string& text, BrowseCallback callback, BrowseParam data)
{
    const ComApartment com;
    const CallbackTarget target{callback, data};
    std::array<char, MAX_PATH + 1> path{};
    BROWSEINFOA info{};  // no owner window, and no root item: the tree starts at the desktop
    info.pszDisplayName = path.data();
    info.lpszTitle = text.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = callback ? &ShellBrowseCallback : nullptr;
    info.lParam = callback ? reinterpret_cast<LPARAM>(&target) : 0;

    const ItemList items(::SHBrowseForFolderA(&info));
    if (!items)
        return {};
    if (!::SHGetPathFromIDListA(items.get(), path.data()))
        return {};
    return std::string(path.data());
}

} // namespace kw
