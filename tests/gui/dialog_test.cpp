// The main window's two dialogs: the folder dialog behind the first "..."
// and the save dialog behind the second, answered as a person would.
#include "tests/support/host_path.h"
#include "tembrel_app.h"
#include "tests/support/temp_tree.h"
#include "wait_until.h"
#include "window_input.h"
#include "window_layout.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

#include <dlgs.h>

namespace {

// The common dialog's own controls: the file name field and the filter list.
HWND FileNameField(HWND dialog) {
    for (HWND window : DescendantWindows(GetDlgItem(dialog, cmb13)))
        if (ClassOf(window) == L"Edit") return window;
    return GetDlgItem(dialog, edt1);
}

HWND FilterList(HWND dialog) { return GetDlgItem(dialog, cmb1); }

std::vector<std::wstring> FilterEntries(HWND dialog) {
    std::vector<std::wstring> entries;
    HWND list = FilterList(dialog);
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (WPARAM i = 0; i < static_cast<WPARAM>(count); ++i) {
        std::wstring entry(static_cast<size_t>(SendMessageW(list, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        entry.resize(static_cast<size_t>(SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
        entries.push_back(entry);
    }
    return entries;
}

int ChosenFilter(HWND dialog) { return static_cast<int>(SendMessageW(FilterList(dialog), CB_GETCURSEL, 0, 0)); }

// Picks a filter with the notifications that a choice from the list sends.
void ChooseFilter(HWND dialog, int index) {
    HWND list = FilterList(dialog);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    for (WORD code : {WORD{CBN_SELCHANGE}, WORD{CBN_SELENDOK}})
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, code), reinterpret_cast<LPARAM>(list));
}

bool Gone(HWND dialog) { return WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }); }

class Dialogs : public ::testing::Test {
protected:
    HWND OpenSaveDialog() {
        PostClick(app_.Control("Button2"));
        return app_.WaitForSaveDialog();
    }
    std::wstring OutputField() { return TextOf(app_.Control("Edit2")); }

    TembrelApp app_;
};

TEST_F(Dialogs, CancelledFolderDialogLeavesTheDirectoryAsItWas) {
    const std::wstring before = L"C:\\before\\";
    SetText(app_.Control("Edit1"), before);
    PostClick(app_.Control("Button1"));
    HWND dialog = app_.WaitForFolderDialog();
    ASSERT_NE(dialog, nullptr) << "no folder dialog titled " << AnsiFromWide(kFolderDialogTitle).str();
    PostCommand(dialog, IDCANCEL);
    ASSERT_TRUE(Gone(dialog));
    WaitForMessageLoop(app_.Main());
    EXPECT_EQ(TextOf(app_.Control("Edit1")), before);
}

TEST_F(Dialogs, SaveDialogOffersThreeFiltersXmlFirstAndLocksEveryWindow) {
    HWND dialog = OpenSaveDialog();
    ASSERT_NE(dialog, nullptr) << "no save dialog titled " << AnsiFromWide(kSaveDialogTitle).str();
    EXPECT_EQ(FilterEntries(dialog), (std::vector<std::wstring>{L"Файлы XML (*.xml)", L"Текстовые файлы (*.txt)",
                                                               L"Все файлы (*.*)"}));
    EXPECT_EQ(ChosenFilter(dialog), 0);
    EXPECT_EQ(TextOf(FileNameField(dialog)), L"");
    // The stop button included: the progress window is locked too.
    EXPECT_FALSE(IsWindowEnabled(app_.Main()));
    EXPECT_FALSE(IsWindowEnabled(app_.Progress()));

    PostCommand(dialog, IDCANCEL);
    ASSERT_TRUE(Gone(dialog));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(app_.Main()) && IsWindowEnabled(app_.Progress()); }));
    EXPECT_EQ(OutputField(), L"");
}

struct SaveCase {
    const char* name;
    int filter;
    const char* typed;
    const char* saved;  // the dialog's extension rule applied
};

// A name typed without an extension takes the chosen filter's; "all files"
// has none, so the default extension "txt" is appended.
const SaveCase kSaveCases[] = {
    {"XmlFilter", 0, "listing", "listing.xml"},
    {"AllFilesTakeTheDefaultExtension", 2, "listing", "listing.txt"},
    {"TypedExtensionIsKept", 1, "listing.log", "listing.log"},
};

TEST_F(Dialogs, SaveDialogGivesTheChosenPathAndOpensAgainWithItsLastChoice) {
    const TempTree outputs = MakeTree({});
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        HWND dialog = OpenSaveDialog();
        ASSERT_NE(dialog, nullptr);
        ChooseFilter(dialog, c.filter);
        SetText(FileNameField(dialog), outputs.Path(c.typed).native());
        PostCommand(dialog, IDOK);
        ASSERT_TRUE(Gone(dialog));
        const std::wstring saved = outputs.Path(c.saved).native();
        EXPECT_TRUE(WaitUntil([&] { return OutputField() == saved; })) << AnsiFromWide(OutputField()).str();

        // The output field is not handed to the dialog: it comes back with
        // its own last file name and filter, and a cancel changes nothing.
        const std::wstring typedOver = L"C:\\elsewhere.txt";
        SetText(app_.Control("Edit2"), typedOver);
        dialog = OpenSaveDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(TextOf(FileNameField(dialog)), WideFromAnsi(c.saved));
        EXPECT_EQ(ChosenFilter(dialog), c.filter);
        PostCommand(dialog, IDCANCEL);
        ASSERT_TRUE(Gone(dialog));
        WaitForMessageLoop(app_.Main());
        EXPECT_EQ(OutputField(), typedOver);
    }
}

}  // namespace
