// Editing the mask list with "+" and "-".
#include "tembrel_app.h"
#include "wait_until.h"
#include "window_input.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::wstring>;
// Comparisons with this take in the whole list, so order and repeats count as well as content.
const Lines kStartMasks = {L"BAK", L"TMP", L"TDS", L"~*"};

class MaskList : public ::testing::Test {
protected:
    void Click(const char* button) { ClickAndWait(app.Control(button), kPatientMs); }
    Lines Masks() { return ListItems(app.Control("ListBox1")); }

    // Built anew with the fixture for each test, so masks added or deleted in one test don't reach
    // the next.
    TembrelApp app;
};

TEST_F(MaskList, PlusWithEmptyTextAddsNothing) {
    Click("Button5");
    EXPECT_EQ(Masks(), kStartMasks);
}

TEST_F(MaskList, PlusAddsTheTextAsTypedEveryTime) {
    SetText(app.Control("Edit3"), L" log ");
    Click("Button5");
    Click("Button5");
    Lines expected = kStartMasks;
    // Two clicks give two equal lines at the end, spaces kept: neither trimming nor a duplicate
    // check.
    expected.insert(expected.end(), {L" log ", L" log "});
    EXPECT_EQ(Masks(), expected);
    EXPECT_EQ(TextOf(app.Control("Edit3")), L" log ") << "the mask field is not cleared";
}

TEST_F(MaskList, MinusWithoutSelectionDoesNothing) {
    SelectItem(app.Control("ListBox1"), -1);
    Click("Button6");
    EXPECT_EQ(Masks(), kStartMasks);
}

TEST_F(MaskList, MinusDeletesTheSelectedLine) {
    // Counted from zero: 1 is TMP, and the other three keep their order.
    SelectItem(app.Control("ListBox1"), 1);
    Click("Button6");
    EXPECT_EQ(Masks(), (Lines{L"BAK", L"TDS", L"~*"}));
}

}  // namespace
