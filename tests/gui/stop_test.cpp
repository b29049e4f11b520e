// A long run watched and stopped from the progress window.
#include "big_tree.h"
#include "built_programs.h"
#include "cli_reference.h"
#include "host_path.h"
#include "tembrel_app.h"
#include "tests/support/temp_tree.h"
#include "wait_until.h"
#include "window_capture.h"
#include "window_input.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Every directory opened is closed, every file element has its end tag on
// the next line, and the document is framed by the header and the trailer.
::testing::AssertionResult IsCompleteXmlListing(const std::string& listing, const std::string& rootLabel) {
    const std::string header = W("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n<Файлы>\r\n") +
                               W("<папка value=\"") + rootLabel + "\">\r\n";
    const std::string trailer = W("</папка>\r\n</Файлы>");
    if (listing.compare(0, header.size(), header) != 0) return ::testing::AssertionFailure() << "bad header";
    if (listing.size() < header.size() + trailer.size() ||
        listing.compare(listing.size() - trailer.size(), trailer.size(), trailer) != 0)
        return ::testing::AssertionFailure() << "bad trailer";
    const std::string body = listing.substr(header.size(), listing.size() - header.size() - trailer.size());
    const std::string open = W("<папка value=\""), close = W("</папка>");
    const std::string file = W("<файло value=\""), fileEnd = W("</файло>");
    std::istringstream lines(body);
    std::string line;
    int depth = 0;
    bool fileOpen = false;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty() || line.back() != '\r') return ::testing::AssertionFailure() << "line " << number << " lacks CR";
        line.pop_back();
        if (fileOpen) {
            if (line != fileEnd) return ::testing::AssertionFailure() << "file element unclosed at line " << number;
            fileOpen = false;
        } else if (line.compare(0, open.size(), open) == 0) {
            ++depth;
        } else if (line == close) {
            if (--depth < 0) return ::testing::AssertionFailure() << "stray close at line " << number;
        } else if (line.compare(0, file.size(), file) == 0) {
            fileOpen = true;
        } else {
            return ::testing::AssertionFailure() << "unexpected line " << number << ": " << line;
        }
    }
    if (depth != 0 || fileOpen) return ::testing::AssertionFailure() << depth << " directories left open";
    return ::testing::AssertionSuccess();
}

class LongRun : public ::testing::Test {
protected:
    const std::string tree_ = BigTreeRoot();
    const std::string label_ = tree_.substr(0, tree_.size() - 1);
    TempTree outputs_ = MakeTree({});
    TembrelApp app_;
};

TEST_F(LongRun, StopGivesCompleteShorterListingAndBringsTheButtonsBack) {
    const std::string output = outputs_.Path("stopped.xml").str();
    app_.PrepareRun(tree_, output, 0, false);
    PostClick(app_.Control("Button3"));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(app_.Progress()) != FALSE; }))
        << "the progress window did not show";

    // While the run goes on: the two commands are locked (just after the
    // progress window shows), the rest is not.
    EXPECT_TRUE(WaitUntil([&] {
        return !IsWindowEnabled(app_.Control("Button3")) && !IsWindowEnabled(app_.Control("Button4"));
    }));
    for (const char* name : {"Edit1", "Edit2", "Edit3", "ListBox1", "Button5", "Button6", "CheckBox1"})
        EXPECT_TRUE(IsWindowEnabled(app_.Control(name))) << name;
    const SIZE client = ClientSize(app_.Progress());
    EXPECT_EQ(client.cx, 303);
    EXPECT_EQ(client.cy, 121);
    EXPECT_FALSE(StyleOf(app_.Progress()) & WS_SYSMENU);
    EXPECT_TRUE(CentredOnScreen(app_.Progress())) << "first shown at " << Describe(nullptr, app_.Progress());
    HWND stop = app_.ProgressControl("Button1");
    EXPECT_TRUE(WaitUntil([&] { return FocusedIn(app_.Progress()) == stop; }, 2000))
        << "focus is on " << Describe(app_.Progress(), FocusedIn(app_.Progress()));
    EXPECT_TRUE(SaveWindowPicture(app_.Progress(), PictureDirectory() + L"\\progress-window.bmp"));
    ASSERT_FALSE(IsWindowEnabled(app_.Control("Button3"))) << "the run ended before the stop could be pressed";

    PostClick(stop);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(app_.Progress()); }));
    EXPECT_TRUE(WaitUntil([&] {
        return IsWindowEnabled(app_.Control("Button3")) && IsWindowEnabled(app_.Control("Button4"));
    }));
    EXPECT_TRUE(SaveWindowPicture(app_.Main(), PictureDirectory() + L"\\main-window-after-stop.bmp"));

    const std::string stopped = ReadFile(output);
    EXPECT_TRUE(IsCompleteXmlListing(stopped, label_));
    const std::string full = CliListing(tree_, outputs_.Path("full.xml").str(), 0, false);
    EXPECT_LT(stopped.size(), full.size());

    // The next run starts afresh and lists everything.
    app_.RunAndWait();
    EXPECT_EQ(ReadFile(output), full);
}

TEST_F(LongRun, ClosingTheProgressWindowOnlyHidesIt) {
    const std::string output = outputs_.Path("full.txt").str();
    app_.PrepareRun(tree_, output, 1, false);
    PostClick(app_.Control("Button3"));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(app_.Progress()) != FALSE; }));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(app_.Control("Button3")); }));
    PostClose(app_.Progress());
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(app_.Progress()); }));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(app_.Control("Button3")) != FALSE; }, 120000));
    EXPECT_EQ(ReadFile(output), CliListing(tree_, outputs_.Path("cli.txt").str(), 1, false))
        << "the run did not go on to the end";
}

}  // namespace
