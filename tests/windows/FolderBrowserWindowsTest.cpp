// The shell's folder browser, as the Compiler Options dialog's folder picker
// uses it: the user's answer comes from a second thread that finds the
// browser window and presses its buttons.

#include "settings/FolderPicker.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <windows.h>

namespace kw::test {
namespace {

namespace fs = std::filesystem;

HWND VisibleDialogOf(DWORD threadId)
{
    HWND found = nullptr;
    ::EnumThreadWindows(
        threadId,
        [](HWND window, LPARAM result) -> BOOL {
            char className[16] = {};
            ::GetClassNameA(window, className, sizeof className);
            if (std::string(className) != "#32770" || !::IsWindowVisible(window))
                return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Waits, on a thread of its own, for the browser that the calling thread
// opens, and closes it with the given button (IDOK or IDCANCEL).
class BrowserAnswer {
public:
    explicit BrowserAnswer(int button) : asker_(::GetCurrentThreadId())
    {
        thread_ = std::thread([this, button] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < deadline) {
                if (HWND browser = VisibleDialogOf(asker_)) {
                    // The browser shows before its initial selection has
                    // settled in the tree; a user takes a moment too.
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    seen_ = true;
                    ::PostMessageA(browser, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~BrowserAnswer()
    {
        if (thread_.joinable())
            thread_.join();
    }
    BrowserAnswer(const BrowserAnswer&) = delete;
    BrowserAnswer& operator=(const BrowserAnswer&) = delete;

    bool Seen()
    {
        thread_.join();
        return seen_;
    }

private:
    DWORD asker_;
    std::atomic<bool> seen_{false};
    std::thread thread_;
};

// The folder's full path as the shell writes it.
std::string ShellPath(const fs::path& folder)
{
    char full[MAX_PATH] = {};
    ::GetFullPathNameA(folder.string().c_str(), sizeof full, full, nullptr);
    return full;
}

TEST(ShellFolderBrowser, ConfirmingGivesTheInitialFolderItSelected)
{
    const TempFolder folder;
    const std::string initial = ShellPath(folder.Path());
    BrowserAnswer ok(IDOK);
    EXPECT_EQ(BrowseForFolder("Select the Source Directory...", initial), initial);
    EXPECT_TRUE(ok.Seen());
    EXPECT_EQ(BrowseInitialFolder, initial);
}

// A drive's root keeps its trailing backslash; no other folder has one.
TEST(ShellFolderBrowser, ADriveRootKeepsItsBackslash)
{
    BrowserAnswer ok(IDOK);
    EXPECT_EQ(BrowseForFolder("Pick a drive", "C:\\"), "C:\\");
    EXPECT_TRUE(ok.Seen());
}

TEST(ShellFolderBrowser, CancellingGivesNothing)
{
    BrowserAnswer cancel(IDCANCEL);
    EXPECT_EQ(BrowseForFolder("Select the Source Directory...", ""), "");
    EXPECT_TRUE(cancel.Seen());
    EXPECT_EQ(BrowseInitialFolder, "");
}

struct Received {
    unsigned message;
    BrowseParam data;
};
std::vector<Received> received;

int RecordingCallback(BrowseWindow, unsigned message, BrowseParam, BrowseParam data)
{
    received.push_back({message, data});
    return 0;
}

// The shell's callback reaches the caller's own, with the caller's data,
// and its first message is the browser's initialisation.
TEST(ShellFolderBrowser, TheCallbackGetsTheCallersData)
{
    received.clear();
    BrowserAnswer cancel(IDCANCEL);
    EXPECT_EQ(ShowFolderBrowser("Pick", &RecordingCallback, 42), "");
    EXPECT_TRUE(cancel.Seen());
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().message, BrowseInitializedMessage);
    for (const Received& each : received)
        EXPECT_EQ(each.data, 42);
}

} // namespace
} // namespace kw::test
