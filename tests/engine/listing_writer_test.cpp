// Whole listings of small real trees, byte for byte, in both forms.
#include "listing_test_support.h"
#include "engine/listing_line.h"

namespace {

// SafeName rewrites its argument in place, one underscore for each ampersand, so a name keeps its
// length and two ampersands in a row give two underscores: "a&&b&c.txt" becomes "a__b_c.txt".
// Quotes, angle brackets and percent signs pass through untouched.
TEST(SafeName, ReplacesEveryAmpersandAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {{"a&&b&c.txt", "a__b_c.txt"},
                                                         {"100% <\"x\">", "100% <\"x\">"}};
    for (const auto& [name, safe] : cases) {
        // The table entry is const and SafeName changes the string it is given, so it works on a
        // copy.
        std::string written = name;
        SafeName(written);
        EXPECT_EQ(written, safe) << name;
    }
}

using Listings = ListingTest;

// Each level is indented two spaces more than its parent, its closing line
// as its opening one, back to the root's entries.
TEST_F(Listings, TextFormIndentsEachLevelByTwo) {
    TempTree tree = MakeTree({"a/b/c/d/e.txt", "z.txt"});
    const std::string label = tree.Label().str();
    const char* const names[] = {"a", "b", "c", "d"};
    std::string chain;
    // Levels 0 to 3 indent by 2, 4, 6 and 8 spaces, which puts e.txt, one level below d, at 10.
    for (int level = 0; level < 4; ++level) chain += TextDir(2 + 2 * level, names[level]);
    chain += TextFile(10, "e.txt");
    for (int level = 3; level >= 0; --level) chain += TextDirEnd(2 + 2 * level, names[level]);
    const std::string z = TextFile(2, "z.txt");
    // Entries come in the order the file system gives them, which need not be sorted, so the test
    // asks which of the two comes first and accepts either order.
    const bool aFirst = FirstInEnumerationOrder(tree.Root(), "a", "z.txt") == "a";
    EXPECT_EQ(List(tree.Root(), kTextFormat), TextHead(label) + (aFirst ? chain + z : z + chain) + TextTail(label));
}

TEST_F(Listings, EmptyRootGivesOnlyTheFramingLines) {
    TempTree tree;
    const std::string label = tree.Label().str();
    EXPECT_EQ(List(tree.Root(), kXmlFormat), XmlHead(label) + XmlTail());
    EXPECT_EQ(List(tree.Root(), kTextFormat), TextHead(label) + TextTail(label));
}

// d&1 holds a file whose name looks like formats and a subdirectory with a file.
TEST_F(Listings, NestedTreeInBothForms) {
    // The ampersands must be replaced, while "%s" and "%n" must come out unchanged; they would not
    // if the name were ever used as a printf format.
    const std::string file = "a&&b %s %n.txt";
    TempTree tree = MakeTree({"d&1/" + file, "d&1/sub/deep.txt"});
    const std::string label = tree.Label().str();
    // Looked up by the name on disk, since the replaced name exists only in the listing.
    const bool fileFirst = FirstInEnumerationOrder(tree.Path("d&1"), file, "sub") == file;

    const std::string xmlFile = XmlFile("a__b %s %n.txt");
    const std::string xmlSub = XmlDir("sub") + XmlFile("deep.txt") + XmlDirEnd();
    EXPECT_EQ(List(tree.Root(), kXmlFormat),
              XmlHead(label) + XmlDir("d_1") + (fileFirst ? xmlFile + xmlSub : xmlSub + xmlFile) + XmlDirEnd() +
                  XmlTail());

    const std::string textFile = TextFile(4, "a__b %s %n.txt");
    const std::string textSub = TextDir(4, "sub") + TextFile(6, "deep.txt") + TextDirEnd(4, "sub");
    EXPECT_EQ(List(tree.Root(), kTextFormat),
              TextHead(label) + TextDir(2, "d_1") + (fileFirst ? textFile + textSub : textSub + textFile) +
                  TextDirEnd(2, "d_1") + TextTail(label));
}

TEST_F(Listings, RootLabelKeepsItsAmpersandOnlyInTheTextForm) {
    TempTree tree = MakeTree({"r&t/x.c"});
    // The root is given with a trailing slash, while the expected label is built from the path
    // without one.
    const SysPath root = tree.Path("r&t/");
    const std::string label = tree.Shown("r&t").str();
    // Replaced by hand rather than with SafeName, so that a mistake there cannot hide in the
    // expected text too.
    std::string xmlLabel = label;
    for (char& c : xmlLabel)
        if (c == '&') c = '_';
    EXPECT_EQ(List(root, kXmlFormat), XmlHead(xmlLabel) + XmlFile("x.c") + XmlTail());
    EXPECT_EQ(List(root, kTextFormat), TextHead(label) + TextFile(2, "x.c") + TextTail(label));
}

TEST_F(Listings, CyrillicNamesAreWrittenInWindows1251) {
    TempTree tree = MakeTree({"Отчёт/Смета №1.txt"});
    const std::string label = tree.Label().str();
    // The directory's closing line repeats its name, so the converted bytes are expected there as
    // well as in the opening line.
    EXPECT_EQ(List(tree.Root(), kTextFormat), TextHead(label) + TextDir(2, W("Отчёт")) + TextFile(4, W("Смета №1.txt")) +
                                            TextDirEnd(2, W("Отчёт")) + TextTail(label));
}

TEST_F(Listings, HiddenEntriesAndExcludedLookingDirectoriesAreListed) {
    // The directory old.BAK has an ending that leaves a file out under the same masks, yet it must
    // be listed and entered, or keep.txt would be lost.
    TempTree tree = MakeTree({".hidden/old.BAK/keep.txt"});
    const std::string label = tree.Label().str();
    EXPECT_EQ(List(tree.Root(), kXmlFormat), XmlHead(label) + XmlDir(".hidden") + XmlDir("old.BAK") + XmlFile("keep.txt") +
                                           XmlDirEnd() + XmlDirEnd() + XmlTail());
}

TEST_F(Listings, MasksLeaveOutFilesByExtension) {
    TempTree tree = MakeTree({"d/backup.BAK", "d/unit.~cpp"});
    // Kept in a directory of its own, because on a file system that ignores case it would be the
    // same file as backup.BAK. It is listed although backup.BAK is not, so masks match by case.
    // Directory d still gets its two lines with both its files left out.
    tree.Add("e/backup.bak");
    const std::string label = tree.Label().str();
    const std::string d = TextDir(2, "d") + TextDirEnd(2, "d");
    const std::string e = TextDir(2, "e") + TextFile(4, "backup.bak") + TextDirEnd(2, "e");
    const bool dFirst = FirstInEnumerationOrder(tree.Root(), "d", "e") == "d";
    EXPECT_EQ(List(tree.Root(), kTextFormat), TextHead(label) + (dFirst ? d + e : e + d) + TextTail(label));
}

TEST_F(Listings, DirectoriesOnlyListsEveryDirectoryAndNoFile) {
    TempTree tree = MakeTree({"a/b/", "a/f.txt", "a/README"});
    // ExcludeList points at this list from SetUp on, so the added mask is in force for both runs
    // below.
    masks.Add("*");  // masks play no part
    const std::string label = tree.Label().str();
    EXPECT_EQ(List(tree.Root(), kTextFormat, true),
              TextHead(label) + TextDir(2, "a") + TextDir(4, "b") + TextDirEnd(4, "b") + TextDirEnd(2, "a") +
                  TextTail(label));
    EXPECT_EQ(List(tree.Root(), kXmlFormat, true),
              XmlHead(label) + XmlDir("a") + XmlDir("b") + XmlDirEnd() + XmlDirEnd() + XmlTail());
}

TEST_F(Listings, ListingInsideTheTreeListsItself) {
    TempTree tree;
    const SysPath output = tree.Path("self.txt");
    // Calls CreateList directly because List always writes outside the tree. The output already
    // exists when the root is enumerated, so it appears as an ordinary entry.
    CreateList(tree.Root(), output, kTextFormat, false, ops);
    const std::string label = tree.Label().str();
    EXPECT_EQ(ReadFile(output), TextHead(label) + TextFile(2, "self.txt") + TextTail(label));
}

}  // namespace
