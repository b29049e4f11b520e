// Runs watched, stopped and closed from the progress window. The folder
// dialog, opened inside the run, holds the walk for as long as the test
// needs: the progress window stays usable meanwhile, and whatever it is asked
// to do must show while the run is still going on.
#include "built_programs.h"
#include "cli_reference.h"
#include "tembrel_app.h"
#include "tests/support/listing_shape.h"
#include "tests/support/temp_tree.h"
#include "wait_until.h"
#include "window_capture.h"
#include "window_input.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

namespace {

POINT Origin(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return POINT{rect.left, rect.top};
}

bool PlainFill(const std::vector<unsigned char>& pixels) {
    for (size_t i = 3; i < pixels.size(); ++i)
        if (pixels[i] != pixels[i % 3]) return false;
    return true;
}

// Whether the clip is playing, as far as the screen tells: Wine's animation
// control draws no frame before the first tick of a playing clip, and does not
// answer ACM_ISPLAYING; its folder-search clip shows the same picture in every
// frame.
bool ClipPlays(HWND animation) {
    return WaitUntil([&] { return !PlainFill(ScreenPixels(animation)); });
}

class HeldRun : public ::testing::Test {
protected:
    bool ProgressShown() { return IsWindowVisible(app_.Progress()) != FALSE; }
    // Still locked means the run has not ended: the walk is held.
    bool CommandsLocked() {
        return !IsWindowEnabled(app_.Control("Button3")) && !IsWindowEnabled(app_.Control("Button4"));
    }
    // Cancels the folder dialog, so the walk goes on, and waits for the run's
    // end: the commands back, then the progress window hidden.
    void ReleaseAndWaitForTheEnd(HWND folderDialog) {
        PostCommand(folderDialog, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return !CommandsLocked() && !ProgressShown(); })) << "the run did not end";
    }

    // Small: the hold, not the size, keeps the run going.
    const TempTree tree_ = MakeTree({"a/", "a/one.txt", "a/b/", "a/b/two.txt", "c/", "d.txt", "e.txt"});
    const SysPath root_ = tree_.Root();
    const TempTree outputs_ = MakeTree({});
    TembrelApp app_;
};

TEST_F(HeldRun, StopHidesTheWindowAtOnceAndEndsTheWalkWithACompleteShorterListing) {
    const SysPath output = outputs_.Path("stopped.xml");
    app_.PrepareRun(root_, output, kXmlFormat, false);
    HWND folderDialog = app_.StartHeldRun();

    // While the run goes on: the two commands are locked, the rest is not,
    // and the progress window is up and usable beside the folder dialog.
    ASSERT_TRUE(ProgressShown());
    EXPECT_TRUE(CommandsLocked());
    for (const char* name : {"Edit1", "Edit2", "Edit3", "ListBox1", "Button5", "Button6", "CheckBox1"})
        EXPECT_TRUE(IsWindowEnabled(app_.Control(name))) << name;
    EXPECT_TRUE(IsWindowEnabled(app_.Progress()));
    const SIZE client = ClientSize(app_.Progress());
    EXPECT_EQ(client.cx, 303);
    EXPECT_EQ(client.cy, 121);
    EXPECT_FALSE(StyleOf(app_.Progress()) & WS_SYSMENU);
    EXPECT_TRUE(CentredOnScreen(app_.Progress())) << "first shown at " << Describe(nullptr, app_.Progress());
    // Brought to the front, as a click on it would, it has its focus on the
    // stop button, its only tab stop.
    HWND stop = app_.ProgressControl("Button1");
    SetForegroundWindow(app_.Progress());
    EXPECT_TRUE(WaitUntil([&] { return FocusedIn(app_.Progress()) == stop; }))
        << "focus is on " << Describe(app_.Progress(), FocusedIn(app_.Progress()));

    PostClick(stop);
    EXPECT_TRUE(WaitUntil([&] { return !ProgressShown(); })) << "the stop button left its window up";
    EXPECT_TRUE(CommandsLocked()) << "the run ended while the folder dialog was to hold it";
    ReleaseAndWaitForTheEnd(folderDialog);
    EXPECT_TRUE(SaveWindowPicture(app_.Main(), PictureDirectory() + L"\\main-window-after-stop.bmp"));

    const std::string stopped = ReadFile(output);
    EXPECT_EQ(CheckListingShape(stopped, kXmlFormat), "") << stopped;
    const std::string full = CliListing(root_, outputs_.Path("full.xml"), kXmlFormat, false);
    EXPECT_LT(stopped.size(), full.size()) << "the stop did not end the walk";

    // The next run starts afresh and lists everything.
    app_.RunAndWait();
    EXPECT_EQ(ReadFile(output), full);
}

TEST_F(HeldRun, CloseRequestOnlyHidesTheWindowAndTheWalkGoesOn) {
    const SysPath output = outputs_.Path("full.txt");
    app_.PrepareRun(root_, output, kTextFormat, false);
    HWND folderDialog = app_.StartHeldRun();
    ASSERT_TRUE(ProgressShown());

    PostClose(app_.Progress());
    EXPECT_TRUE(WaitUntil([&] { return !ProgressShown(); })) << "the close request was ignored";
    EXPECT_TRUE(CommandsLocked()) << "the run ended while the folder dialog was to hold it";

    ReleaseAndWaitForTheEnd(folderDialog);
    EXPECT_TRUE(IsWindow(app_.Progress())) << "closing destroyed the window";
    EXPECT_EQ(ReadFile(output), CliListing(root_, outputs_.Path("cli.txt"), kTextFormat, false))
        << "the close request ended the walk";
}

// A click can still reach a locked button: one queued before the run, or sent
// by another program. Neither may start a second run on the same file nor end
// the program.
TEST_F(HeldRun, LockedCommandsIgnoreClicksThatReachThem) {
    const SysPath output = outputs_.Path("once.txt");
    app_.PrepareRun(root_, output, kTextFormat, false);
    HWND folderDialog = app_.StartHeldRun();
    ASSERT_TRUE(CommandsLocked());

    PostClick(app_.Control("Button3"));
    PostClick(app_.Control("Button4"));
    // Queued after the two clicks, "+" shows when they have been handled.
    SetText(app_.Control("Edit3"), L"handled");
    PostClick(app_.Control("Button5"));
    ASSERT_TRUE(WaitUntil([&] { return ListItems(app_.Control("ListBox1")).size() == 5; }));
    EXPECT_TRUE(CommandsLocked());

    ReleaseAndWaitForTheEnd(folderDialog);
    WaitForMessageLoop(app_.Main());
    EXPECT_TRUE(app_.Process().Running()) << "the locked exit button ended the program";
    EXPECT_EQ(ReadFile(output), CliListing(root_, outputs_.Path("cli.txt"), kTextFormat, false));
}

TEST_F(HeldRun, ProgressWindowComesBackWhereItWasLeftWithItsClipPlaying) {
    app_.PrepareRun(root_, outputs_.Path("listing.txt"), kTextFormat, false);
    HWND folderDialog = app_.StartHeldRun();
    ASSERT_TRUE(ProgressShown());

    // Moved as a person drags it by its caption, clear of the folder dialog.
    const POINT moved{24, 32};
    SetWindowPos(app_.Progress(), nullptr, moved.x, moved.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return Origin(app_.Progress()).x == moved.x; }));
    EXPECT_TRUE(ClipPlays(app_.ProgressControl("Animate1"))) << "the animation stands still";
    EXPECT_TRUE(SaveWindowPicture(app_.Progress(), PictureDirectory() + L"\\progress-window.bmp"));
    ASSERT_NO_FATAL_FAILURE(ReleaseAndWaitForTheEnd(folderDialog));

    folderDialog = app_.StartHeldRun();
    ASSERT_TRUE(ProgressShown());
    const POINT shown = Origin(app_.Progress());
    EXPECT_EQ(shown.x, moved.x);
    EXPECT_EQ(shown.y, moved.y);
    ReleaseAndWaitForTheEnd(folderDialog);
}

}  // namespace
