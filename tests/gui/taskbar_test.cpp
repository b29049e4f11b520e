// The application's window: the title "Tembrel" on the taskbar and in the
// task switcher, the owner of the main window, and the way the program is
// minimised and restored.
#include "tembrel_app.h"
#include "wait_until.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

namespace {

HWND ApplicationWindowOf(const TembrelApp& app) { return GetWindow(app.Main(), GW_OWNER); }

TEST(Taskbar, ApplicationWindowCarriesTheTitleAndOwnsTheMainWindow) {
    TembrelApp app;
    HWND application = ApplicationWindowOf(app);
    ASSERT_NE(application, nullptr) << "the main window has no owner";
    EXPECT_EQ(TextOf(application), L"Tembrel");
    EXPECT_EQ(GetWindow(application, GW_OWNER), nullptr);
    // The one window of the process the taskbar shows: visible and unowned.
    std::vector<HWND> unowned;
    for (HWND window : TopWindows(app.Process().Id()))
        if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr) unowned.push_back(window);
    EXPECT_EQ(unowned, std::vector<HWND>{application});
    EXPECT_EQ(GetWindow(app.Progress(), GW_OWNER), app.Main());
}

// Minimised through the taskbar (the application's window) or through the
// main window's minimise box, the program hides its main window; restored,
// it shows it again, as it was.
TEST(Taskbar, MinimiseAndRestoreKeepBothWindowsConsistent) {
    TembrelApp app;
    HWND application = ApplicationWindowOf(app);
    ASSERT_NE(application, nullptr);
    RECT before{};
    GetWindowRect(app.Main(), &before);
    for (HWND minimisedThrough : {application, app.Main()}) {
        PostMessageW(minimisedThrough, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_TRUE(WaitUntil([&] { return IsIconic(application) && !IsWindowVisible(app.Main()); }))
            << "not minimised through " << (minimisedThrough == application ? "the taskbar" : "the main window")
            << ": application iconic " << IsIconic(application) << ", main visible " << IsWindowVisible(app.Main())
            << ", main iconic " << IsIconic(app.Main());
        PostMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_TRUE(WaitUntil([&] {
            return !IsIconic(application) && IsWindowVisible(app.Main()) && !IsIconic(app.Main());
        })) << "not restored";
        RECT after{};
        GetWindowRect(app.Main(), &after);
        EXPECT_TRUE(EqualRect(&before, &after)) << "the main window moved";
    }
    EXPECT_TRUE(IsWindowEnabled(app.Control("Button3")));
}

}  // namespace
