// Full runs from the main window: the file written is exactly what the
// command-line lister writes for the same tree and choices.
#include "cli_reference.h"
#include "tests/support/host_path.h"
#include "tembrel_app.h"
#include "tests/support/temp_tree.h"
#include "wait_until.h"
#include "window_input.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

namespace {

// Mixes names that the masks should catch, in upper and lower case and at several depths, with
// names that strain the output: an ampersand, a percent sign, spaces, Cyrillic letters and an
// empty directory.
TempTree MakeSampleTree() {
    return MakeTree({"sub/", "sub/inner.txt", "sub/deeper/", "sub/deeper/notes.log", "sub/deeper/old.BAK",
                     "a&b.txt", "keep.txt", "copy.bak", "scratch.TMP", "~lock.doc", "empty/", "build.log",
                     "Проект/", "Проект/отчёт.txt", "100% done.txt"});
}

// Looks once and does not wait, so call it only after the run is known to have ended.
void ExpectIdleAfterRun(TembrelApp& app) {
    EXPECT_TRUE(IsWindowEnabled(app.Control("Button3")));
    EXPECT_TRUE(IsWindowEnabled(app.Control("Button4")));
    EXPECT_FALSE(IsWindowVisible(app.Progress()));
}

struct RunCase {
    const char* name;
    // One of the shared format rows; CliListing tells them apart by address, not by content.
    const ListingFormat* format;
    bool dirsOnly;
    bool editMasks;  // "-" on TMP and "+" with log before the run
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class FullRun : public ::testing::TestWithParam<RunCase> {};

// Runs the window program and the command-line lister on the same tree, each with its own output
// file, and compares the bytes.
TEST_P(FullRun, WritesWhatTheCommandLineListerWrites) {
    const RunCase& run = GetParam();
    const TempTree tree = MakeSampleTree();
    const TempTree outputs = MakeTree({});
    std::vector<std::wstring> masks;
    TembrelApp app;
    if (run.editMasks) {
        // Index 1 is TMP in the starting list, so this depends on the order of the default masks.
        // Removing it and adding log leaves BAK, TDS, ~* and log.
        SelectItem(app.Control("ListBox1"), 1);
        ClickAndWait(app.Control("Button6"), kPatientMs);
        SetText(app.Control("Edit3"), L"log");
        ClickAndWait(app.Control("Button5"), kPatientMs);
        // Gives the lister the same four masks in the same order, with its defaults switched off.
        // Without edits masks stays empty, and the lister uses its own defaults.
        masks = {L"--no-default-excludes", L"--exclude", L"BAK", L"--exclude", L"TDS",
                 L"--exclude", L"~*", L"--exclude", L"log"};
    }
    const SysPath output = outputs.Path("gui.out");
    app.PrepareRun(tree.Root(), output, run.format, run.dirsOnly);
    app.RunAndWait();

    const std::string expected =
        CliListing(tree.Root(), outputs.Path("cli.out"), run.format, run.dirsOnly, masks);
    EXPECT_EQ(ReadFile(output), expected);
    // The reference itself honours the choices.
    const auto lists = [&](const std::string& name) { return expected.find(name) != std::string::npos; };
    // A directory, so it must appear in each of the cases.
    EXPECT_TRUE(lists(W("Проект")));
    EXPECT_EQ(lists("keep.txt"), !run.dirsOnly);
    // Listed only once the TMP mask is gone, and never when files are left out. build.log is the
    // reverse: it vanishes when the log mask is added.
    EXPECT_EQ(lists("scratch.TMP"), run.editMasks && !run.dirsOnly);
    EXPECT_EQ(lists("build.log"), !run.editMasks && !run.dirsOnly);
    ExpectIdleAfterRun(app);
}

INSTANTIATE_TEST_SUITE_P(EachChoice, FullRun,
                         ::testing::Values(RunCase{"Xml", kXmlFormat, false, false}, RunCase{"Text", kTextFormat, false, false},
                                           RunCase{"XmlDirectoriesOnly", kXmlFormat, true, false},
                                           RunCase{"TextDirectoriesOnly", kTextFormat, true, false},
                                           RunCase{"TextWithEditedMasks", kTextFormat, false, true},
                                           RunCase{"XmlWithEditedMasks", kXmlFormat, false, true}),
                         [](const ::testing::TestParamInfo<RunCase>& param) { return param.param.name; });

// Joins the texts of all controls in the box, because the message is in one of them and the test
// need not know which. The line breaks keep a search from matching across two controls.
std::wstring BoxText(HWND box) {
    std::wstring text;
    for (HWND control : DescendantWindows(box)) text += TextOf(control) + L"\n";
    return text;
}

TEST(FailedRun, OutputThatCannotBeCreatedIsReportedAndTheProgramStaysUsable) {
    const TempTree tree = MakeSampleTree();
    const TempTree outputs = MakeTree({});
    // The parent folder does not exist, so creating the file has to fail.
    const SysPath unwritable = outputs.Path("no such folder/listing.txt");
    TembrelApp app;
    app.PrepareRun(tree.Root(), unwritable, kTextFormat, false);
    // Posted, not run with RunAndWait, because the run stops at an error box that the test must
    // answer first.
    PostClick(app.Control("Button3"));

    HWND box = app.WaitForErrorBox();
    ASSERT_NE(box, nullptr) << "no error box captioned Tembrel";
    EXPECT_NE(BoxText(box).find(unwritable.native()), std::wstring::npos)
        << "the message does not name the path:\n" << AnsiFromWide(BoxText(box)).str();
    // In Russian, as the windows speak.
    EXPECT_NE(BoxText(box).find(L"Не удалось создать файл списка"), std::wstring::npos)
        << AnsiFromWide(BoxText(box)).str();
    HWND ok = GetDlgItem(box, IDOK);
    ASSERT_NE(ok, nullptr) << AnsiFromWide(BoxText(box)).str();
    PostClick(ok);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    // The box can vanish before the program has enabled its buttons again, so wait here before the
    // single look in ExpectIdleAfterRun.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(app.Control("Button3")) != FALSE; }));
    ExpectIdleAfterRun(app);
    // A failed run must not leave a file behind.
    EXPECT_FALSE(FileExists(unwritable));

    const SysPath output = outputs.Path("gui.out");
    // Only the output path changes; the directory and the other choices remain from the failed
    // run, in the same process.
    SetText(app.Control("Edit2"), output.native());
    app.RunAndWait();
    EXPECT_EQ(ReadFile(output), CliListing(tree.Root(), outputs.Path("cli.out"), kTextFormat, false));
}

// Typed paths reach the file system by their real names: café is listed, not
// its look-alike sibling cafe, and résumé.txt is written while resume.txt
// stays as it was.
TEST(ExactPaths, DirectoryAndOutputTheCodePageCannotHoldAreUsedAsTyped) {
    // With both directories present, a path that lost its accent would still open one and list
    // plain.txt instead of failing visibly.
    const TempTree tree = MakeTree({"café/accent.txt", "cafe/plain.txt"});
    const TempTree outputs = MakeTree({});
    // Known content in the look-alike file makes a write to the wrong name show up below.
    WriteFile(outputs.Path("resume.txt"), "kept");
    const SysPath output = outputs.Path("résumé.txt");
    TembrelApp app;
    app.PrepareRun(tree.Path("café"), output, kTextFormat, false);
    app.RunAndWait();
    const std::string listing = ReadFile(output);
    EXPECT_EQ(listing, CliListing(tree.Path("café"), outputs.Path("cli.out"), kTextFormat, false));
    // Checks the listing on its own, since equality with the lister would also hold if both had
    // read the wrong directory.
    EXPECT_NE(listing.find("accent.txt"), std::string::npos) << listing;
    EXPECT_EQ(ReadFile(outputs.Path("resume.txt")), "kept");
    ExpectIdleAfterRun(app);
}

}  // namespace
