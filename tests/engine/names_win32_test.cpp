// Windows names and paths: every directory and file is reached by its real
// UTF-16 name, however the ANSI code page shows it in the listing, and paths
// beyond MAX_PATH are walked like any other.
#include "listing_test_support.h"
#include "walk/find.h"
#include "tests/support/host_path.h"

#include <windows.h>

#include <cstdlib>
#include <map>

namespace {

void MakeDirectoryWithFile(const SysPath& dir, const wchar_t* file) {
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr)) << dir;
    const HANDLE handle = CreateFileW((dir / file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
}

using UnicodeNames = ListingTest;

// Each directory's ANSI name also fits another one: the two CJK names both
// give "??", café gives its plain sibling's name, two fullwidth dots give
// "..". A walk that opened the ANSI name would list the wrong contents, or
// none; one that decided "." and ".." on it would drop a directory.
TEST_F(UnicodeNames, EveryDirectoryIsWalkedByItsRealName) {
    ASSERT_EQ(GetACP(), 1251u) << "run with a Russian locale (LANG=ru_RU.UTF-8)";
    TempTree tree;
    MakeDirectoryWithFile(tree.Path("日本"), L"japan.txt");
    MakeDirectoryWithFile(tree.Path("中国"), L"china.txt");
    MakeDirectoryWithFile(tree.Path("café"), L"accent.txt");
    MakeDirectoryWithFile(tree.Path("cafe"), L"plain.txt");
    MakeDirectoryWithFile(tree.Path("\uFF0E\uFF0E"), L"dots.txt");
    const std::string listing = List(tree.Root(), kTextFormat);
    EXPECT_EQ(CheckListingShape(listing, kTextFormat), "");
    const std::string expected[] = {
        TextDir(2, "??") + TextFile(4, "japan.txt") + TextDirEnd(2, "??"),
        TextDir(2, "??") + TextFile(4, "china.txt") + TextDirEnd(2, "??"),
        TextDir(2, "cafe") + TextFile(4, "accent.txt") + TextDirEnd(2, "cafe"),
        TextDir(2, "cafe") + TextFile(4, "plain.txt") + TextDirEnd(2, "cafe"),
        TextDir(2, "..") + TextFile(4, "dots.txt") + TextDirEnd(2, ".."),
    };
    for (const std::string& directory : expected) EXPECT_NE(listing.find(directory), std::string::npos) << directory;
    EXPECT_EQ(outcome, ListingOutcome::kDone);
}

// The root and the output too: a look-alike of either must never be used.
TEST_F(UnicodeNames, RootAndOutputAreUsedByTheirRealNames) {
    TempTree tree;
    MakeDirectoryWithFile(tree.Path("café"), L"accent.txt");
    MakeDirectoryWithFile(tree.Path("cafe"), L"plain.txt");
    const SysPath lookAlike = scratch.Path("resume.txt");
    WriteFile(lookAlike, "kept");
    for (const char* output : {"résumé.txt", "出力.txt"}) {
        CreateList(tree.Path("café"), scratch.Path(output), kTextFormat, false, ops);
        const std::string label = tree.Label().str() + "\\cafe";
        EXPECT_EQ(ReadFile(scratch.Path(output)), TextHead(label) + TextFile(2, "accent.txt") + TextTail(label))
            << output;
    }
    EXPECT_EQ(ReadFile(lookAlike), "kept");
}

TEST_F(UnicodeNames, NameTheCodePageHoldsIsUsedAsItIs) {
    TempTree tree = MakeTree({"Длинное имя каталога/внутри.txt"});
    const std::string label = tree.Label().str();
    EXPECT_EQ(List(tree.Root(), kXmlFormat), XmlHead(label) + XmlDir(W("Длинное имя каталога")) +
                                           XmlFile(W("внутри.txt")) + XmlDirEnd() + XmlTail());
}

using LongPaths = ListingTest;

// Eight levels of 40 characters take the deepest path past MAX_PATH; it is
// listed like any other, and so is a root and an output beyond it.
TEST_F(LongPaths, PathsBeyondMaxPathAreListedInFull) {
    TempTree tree;
    const std::string name(40, 'd');
    SysPath dir = tree.Dir();
    for (int level = 0; level < 8; ++level) {
        dir /= name;
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + dir.native()).c_str(), nullptr)) << level;
    }
    ASSERT_GT(dir.native().size(), static_cast<std::size_t>(MAX_PATH));
    MakeDirectoryWithFile(L"\\\\?\\" + dir.native() + L"\\last", L"deepest.txt");

    const std::string label = tree.Label().str();
    std::string expected = TextHead(label);
    for (int level = 0; level < 8; ++level) expected += TextDir(2 + 2 * level, name);
    expected += TextDir(18, "last") + TextFile(20, "deepest.txt") + TextDirEnd(18, "last");
    for (int level = 7; level >= 0; --level) expected += TextDirEnd(2 + 2 * level, name);
    EXPECT_EQ(List(tree.Root(), kTextFormat), expected + TextTail(label));
    EXPECT_EQ(outcome, ListingOutcome::kDone);

    const SysPath deepOutput = dir / L"listing.txt";
    CreateList(dir / L"last", deepOutput, kXmlFormat, false, ops);
    const std::string deepLabel = ListingText(dir / L"last").str();
    EXPECT_EQ(ReadFile(L"\\\\?\\" + deepOutput.native()),
              XmlHead(deepLabel) + XmlFile("deepest.txt") + XmlTail());
}

// Links made on the host's side (Wine shows them as reparse points):
// a/up1 and a/up2 lead to "..", a/sub/top to the tree itself.
using WindowsLinks = ListingTest;

TEST_F(WindowsLinks, LinkBackUpTheTreeIsListedEmptyAndReported) {
    const char* hostPath = std::getenv("TEMBREL_LINK_TREE");
    if (!hostPath) GTEST_SKIP() << "no tree of links made for this run";
    const SysPath hostTree = WindowsPath(hostPath);
    const SysPath root = IncludeTrailingPathDelimiter(hostTree);
    const std::string listing = List(root, kTextFormat);
    EXPECT_EQ(CheckListingShape(listing, kTextFormat), "");
    for (const char* link : {"up1", "up2"})
        EXPECT_NE(listing.find(TextDir(4, link) + TextDirEnd(4, link)), std::string::npos) << link << listing;
    EXPECT_NE(listing.find(TextDir(6, "top") + TextDirEnd(6, "top")), std::string::npos) << listing;
    EXPECT_EQ(ListingLines(listing).size(), 13u) << listing;
    EXPECT_EQ(outcome, ListingOutcome::kIncomplete);

    std::map<std::string, std::string> reported;
    for (const Problem& loop : ops.unreadable) {
        EXPECT_EQ(loop.kind, ProblemKind::kLoop) << loop.path.str();
        reported[loop.path.str()] = loop.loopTarget.str();
    }
    const std::string label = ListingText(hostTree).str();
    EXPECT_EQ(reported, (std::map<std::string, std::string>{{label + "\\a\\up1", label},
                                                            {label + "\\a\\up2", label},
                                                            {label + "\\a\\sub\\top", label}}));

    // Read ahead, the links are reported and listed the same.
    for (const int workers : {1, 7}) {
        const std::size_t before = ops.unreadable.size();
        const SysPath output = scratch.Path("ahead.out");
        EXPECT_EQ(CreateList(root, output, kTextFormat, false, ops, NameEncoding::kAnsi, WithWorkers(workers)),
                  ListingOutcome::kIncomplete);
        EXPECT_EQ(ReadFile(output), listing) << workers << " workers";
        EXPECT_EQ(ops.unreadable.size() - before, 3u) << workers << " workers";
    }
}

}  // namespace
