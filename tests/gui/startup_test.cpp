// The program as it comes up: every control of both windows in its place,
// with its text and state, the text form chosen, the four masks, the focus.
#include "built_programs.h"
#include "tests/support/host_path.h"
#include "tembrel_app.h"
#include "wait_until.h"
#include "window_capture.h"
#include "window_input.h"
#include "window_layout.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

std::string AllControls(HWND top) {
    std::string all;
    for (HWND window : DescendantWindows(top)) all += "\n  " + Describe(top, window);
    return all;
}

// Looks each control up by class and top left corner, so finding it already proves its place;
// size, text and state are checked after. A missing control ends this function at once, but not
// the test that called it.
void ExpectLaidOut(HWND top, const std::vector<ControlLayout>& controls) {
    for (const ControlLayout& layout : controls) {
        SCOPED_TRACE(layout.name);
        HWND control = FindControlAt(top, layout.className, layout.left, layout.top);
        ASSERT_NE(control, nullptr) << "controls found:" << AllControls(top);
        const RECT rect = RectIn(top, control);
        // A negative width marks a layout without a size to check; its height is then skipped too.
        if (layout.width >= 0) {
            EXPECT_EQ(rect.right - rect.left, layout.width);
            EXPECT_EQ(rect.bottom - rect.top, layout.height);
        }
        EXPECT_EQ(TextOf(control), layout.text);
        EXPECT_TRUE(IsWindowEnabled(control));
        EXPECT_TRUE(StyleOf(control) & WS_VISIBLE);
    }
}

// Both rectangles must be in the same coordinates. Touching edges count as inside.
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

class StartUp : public ::testing::Test {
protected:
    TembrelApp app;
};

TEST_F(StartUp, MainWindowIsCentredWithItsClientSizeAndBorder) {
    const SIZE client = ClientSize(app.Main());
    EXPECT_EQ(client.cx, 465);
    EXPECT_EQ(client.cy, 362);

    EXPECT_TRUE(CentredOnScreen(app.Main())) << Describe(nullptr, app.Main());

    const LONG style = StyleOf(app.Main());
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "the border must not be sizeable";
}

TEST_F(StartUp, EveryMainWindowControlIsLaidOutWithItsText) {
    ExpectLaidOut(app.Main(), kMainWindowControls);
    // The laid-out controls and the two form buttons: nothing more.
    EXPECT_EQ(DescendantWindows(app.Main()).size(), kMainWindowControls.size() + 2) << AllControls(app.Main());
    EXPECT_TRUE(SaveWindowPicture(app.Main(), PictureDirectory() + L"\\main-window.bmp"));
}

TEST_F(StartUp, EditFieldsAndListAreFlatWithoutBorder) {
    for (const char* name : {"Edit1", "Edit2", "Edit3", "ListBox1"}) {
        SCOPED_TRACE(name);
        HWND control = app.Control(name);
        // A border can come from either of two places: the thin line from the style, the sunken
        // edge from the extended style. Flat means neither.
        EXPECT_FALSE(StyleOf(control) & WS_BORDER);
        EXPECT_FALSE(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    }
}

TEST_F(StartUp, TextFormIsChosenAndDirectoriesOnlyIsNot) {
    HWND group = app.Control("RadioGroup1");
    HWND xml = app.FormButton(L"XML");
    HWND text = app.FormButton(L"Текст");
    // The form buttons are found by text anywhere in the main window, so their place in the
    // group's box is checked here.
    EXPECT_TRUE(Inside(RectIn(app.Main(), xml), RectIn(app.Main(), group)));
    EXPECT_TRUE(Inside(RectIn(app.Main(), text), RectIn(app.Main(), group)));
    EXPECT_FALSE(IsChecked(xml));
    EXPECT_TRUE(IsChecked(text));
    EXPECT_FALSE(IsChecked(app.Control("CheckBox1")));
}

TEST_F(StartUp, MaskListHoldsTheFourMasks) {
    HWND list = app.Control("ListBox1");
    EXPECT_EQ(ListItems(list), (std::vector<std::wstring>{L"BAK", L"TMP", L"TDS", L"~*"}));
    EXPECT_EQ(SelectedItem(list), -1);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 18);
}

TEST_F(StartUp, FocusIsOnTheChosenFormButton) {
    HWND text = app.FormButton(L"Текст");
    EXPECT_TRUE(WaitUntil([&] { return FocusedIn(app.Main()) == text; }))
        << "focus is on " << Describe(app.Main(), FocusedIn(app.Main()));
}

// Tab as a person presses it, from the first tab stop round to it again.
TEST_F(StartUp, TabVisitsTheControlsInTabOrder) {
    HWND first = app.FormButton(L"Текст");
    // Without this wait the first Tab could start from another control and shift every later step.
    ASSERT_TRUE(WaitUntil([&] { return FocusedIn(app.Main()) == first; }));
    const std::vector<std::string> order = {"Edit1",   "Edit2",    "Button1", "Button2", "Button3", "Button4",
                                            "ListBox1", "Edit3",   "Button5", "Button6", "CheckBox1"};
    std::vector<HWND> expected;
    for (const std::string& name : order) expected.push_back(app.Control(name.c_str()));
    expected.push_back(first);
    // Waits for the focus to move at all, then compares, so a wrong stop is reported by name
    // rather than as a timeout. The walk ends there, since later stops would be wrong as well. The
    // last of the twelve steps goes from CheckBox1 back to the chosen form button.
    for (HWND next : expected) {
        HWND before = FocusedIn(app.Main());
        PostKey(before, VK_TAB);
        EXPECT_TRUE(WaitUntil([&] { return FocusedIn(app.Main()) != before; }));
        ASSERT_EQ(FocusedIn(app.Main()), next) << "went to " << Describe(app.Main(), FocusedIn(app.Main()))
                                               << " instead of " << Describe(app.Main(), next);
    }
}

TEST_F(StartUp, ProgressWindowIsHiddenWithoutSystemMenu) {
    HWND progress = app.Progress();
    EXPECT_FALSE(IsWindowVisible(progress));
    const SIZE client = ClientSize(progress);
    EXPECT_EQ(client.cx, 303);
    EXPECT_EQ(client.cy, 121);
    EXPECT_FALSE(StyleOf(progress) & WS_SYSMENU) << "no system menu, so no close box";
    EXPECT_FALSE(StyleOf(progress) & WS_THICKFRAME);
    ExpectLaidOut(progress, kProgressWindowControls);
}

}  // namespace

namespace {

// The caption's close button is drawn with the symbol font (Marlett), as a
// cross, which is the same mirrored left to right; without that font it is
// the letter "r" of a text font, which is not. The button is the rightmost
// light block of the caption; its glyph, its dark pixels.
TEST_F(StartUp, CaptionButtonsAreDrawnAsSymbolsNotLetters) {
    HWND main = app.Main();
    TITLEBARINFO info{};
    // The call fails unless the size is set first.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetTitleBarInfo(main, &info));
    RECT window{};
    GetWindowRect(main, &window);
    const std::vector<unsigned char> pixels = ScreenPixels(main);
    const int width = window.right - window.left, height = window.bottom - window.top;
    // Three bytes a pixel and no padding at the row ends: the index arithmetic below depends on
    // it.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Rows are bottom-up; y counts from the window's top.
    const auto light = [&](int x, int y) {
        // In a picture 10 wide and 5 high, the pixel x 2, y 0 lies in stored row 4: (4 * 10 + 2) *
        // 3 = byte 126.
        const unsigned char* p = &pixels[(static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                                          static_cast<std::size_t>(x)) * 3];
        // Brightness from 0 to 255, the weights adding up to 100. A grey of 192 is light; pure
        // green gives 150 and counts as dark.
        return (p[0] * 11 + p[1] * 59 + p[2] * 30) / 100 >= 160;  // blue, green, red
    };
    // The title bar comes in screen coordinates, the pixels count from the window's corner.
    const int top = info.rcTitleBar.top - window.top, bottom = info.rcTitleBar.bottom - window.top;
    // The first row from the top that crosses the close button's face, and
    // the face's ends on it.
    int row = -1, left = 0, right = 0;
    // Each row is scanned from the right: past the dark pixels, then along the light run to its
    // left end. A run from 441 to 450 gives 9 and is taken as the face; one of eight pixels or
    // fewer is passed over, and the search goes on a row lower.
    for (int y = top; y < bottom && row < 0; ++y) {
        int x = info.rcTitleBar.right - window.left - 1;
        while (x > 0 && !light(x, y)) --x;
        int start = x;
        while (start > 0 && light(start - 1, y)) --start;
        if (x - start >= 8) row = y, left = start, right = x;
    }
    ASSERT_GE(row, 0) << "no button face found in the caption";
    // The face's height is measured down its left column, as far as that stays light and within
    // the caption.
    int faceBottom = row;
    while (faceBottom + 1 < bottom && light(left, faceBottom + 1)) ++faceBottom;
    std::vector<std::pair<int, int>> glyph;
    // Started at the opposite ends, so the first dark pixel sets both. The face's own edge columns
    // are left out.
    int minX = right, maxX = left;
    for (int y = row; y <= faceBottom; ++y)
        for (int x = left + 1; x < right; ++x)
            if (!light(x, y)) {
                glyph.emplace_back(x, y);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // Also keeps an empty glyph from passing the last check, where 0 >= 0 would hold.
    ASSERT_GE(glyph.size(), 6u) << "the close button shows nothing";
    std::size_t mirrored = 0;
    // Mirrors each pixel about the middle of the glyph's own extent, not of the button, so an
    // off-centre glyph does no harm. With minX 10 and maxX 17, x 12 maps to 15, and a dark pixel
    // at 14, 15 or 16 in the same row will do. The break counts each pixel once, however many
    // neighbours match.
    for (const auto& [x, y] : glyph) {
        for (int dx = -1; dx <= 1; ++dx)
            if (std::find(glyph.begin(), glyph.end(), std::make_pair(minX + maxX - x + dx, y)) != glyph.end()) {
                ++mirrored;
                break;
            }
    }
    // Nine tenths in whole numbers: of 20 pixels 18 are enough (180 >= 180), 17 are not.
    EXPECT_GE(mirrored * 10, glyph.size() * 9) << mirrored << " of " << glyph.size()
                                                 << " pixels of the close button's glyph have their mirror image";
}

}  // namespace
