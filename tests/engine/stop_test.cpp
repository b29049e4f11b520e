// Stopping a walk part-way, and the mask list changing under a running walk.
#include "listing_test_support.h"
#include "platform/fs/listing_names.h"

namespace {

class Stop : public ListingTest {
protected:
    // A tree of 3 directories, 2 levels deep, with files at every level.
    TempTree tree = MakeTree({"a/1.txt", "a/2.txt", "a/x/3.txt", "b/4.txt", "b/y/z/5.txt", "c/", "6.txt"});
};

// A stopped listing is the full listing up to the stop, then only the lines
// that close what was open.
void ExpectFullListingCutShort(const std::string& stopped, const std::string& full, const ListingFormat* form) {
    const std::vector<std::string> s = ListingLines(stopped);
    const std::vector<std::string> f = ListingLines(full);
    std::size_t common = 0;
    while (common < s.size() && common < f.size() && s[common] == f[common]) ++common;
    const std::string closing = form == kXmlFormat ? W("</папка>") : W("} // директория ");
    for (std::size_t i = common; i + 1 < s.size(); ++i)
        EXPECT_NE(s[i].find(closing), std::string::npos) << "line " << i + 1 << " is not a closing line: " << s[i];
}

TEST_F(Stop, AfterKEntriesGivesACompleteStructureAndTheNextRunListsInFull) {
    for (const ListingFormat* form : {kXmlFormat, kTextFormat}) {
        ops.onPump = nullptr;
        const std::string full = List(tree.Root(), form);
        ASSERT_EQ(CheckListingShape(full, form), "");
        for (int k : {1, 2, 3, 5, 8, 13, 21}) {
            ops.pumps = 0;
            ops.onPump = [this, k](const AnsiString&) {
                if (ops.pumps == k) StopRequested = true;
            };
            const std::string stopped = List(tree.Root(), form);
            EXPECT_EQ(CheckListingShape(stopped, form), "") << "form " << form << " k " << k;
            EXPECT_LT(stopped.size(), full.size()) << "k " << k;
            ExpectFullListingCutShort(stopped, full, form);
            EXPECT_TRUE(StopRequested);
            EXPECT_EQ(ops.calls.back(), "close");
        }
        ops.onPump = nullptr;
        EXPECT_EQ(List(tree.Root(), form), full) << "the run after a stop lists in full";
    }
}

TEST_F(Stop, StopAtTheFirstEntryLeavesTheFramingLines) {
    TempTree one = MakeTree({"d/f.txt"});
    ops.onPump = [](const AnsiString&) { StopRequested = true; };
    const std::string stopped = List(one.Root(), kXmlFormat);
    EXPECT_EQ(CheckListingShape(stopped, kXmlFormat), "");
    EXPECT_EQ(ops.pumps, 1);
}

using MaskEdits = ListingTest;

TEST_F(MaskEdits, MaskAddedDuringTheWalkCountsFromTheNextFile) {
    TempTree tree = MakeTree({"a/1.txt", "b/2.txt"});
    const std::string first = FirstInEnumerationOrder(tree.Root(), "a", "b");
    const std::string second = first == "a" ? "b" : "a";
    const std::string firstFile = first == "a" ? "1.txt" : "2.txt";
    // Once the first directory is done the pump runs in the root again: the
    // user adds "txt" to the list at that moment.
    bool inSubdirectory = false;
    ops.onPump = [&](const AnsiString& directory) {
        if (directory != ListingText(tree.Root())) inSubdirectory = true;
        else if (inSubdirectory && masks.Count() == 4) masks.Add("txt");
    };
    const std::string label = tree.Label().str();
    EXPECT_EQ(List(tree.Root(), kTextFormat), TextHead(label) + TextDir(2, first) + TextFile(4, firstFile) +
                                            TextDirEnd(2, first) + TextDir(2, second) + TextDirEnd(2, second) +
                                            TextTail(label));
}

// A directory entry pumps once its whole subtree and its close line are
// written, stopped or not: a stop three levels down gives exactly one more
// pump per level as the walk unwinds.
TEST_F(Stop, EachOpenDirectoryPumpsOnceMoreAsTheWalkUnwinds) {
    TempTree deep = MakeTree({"a/b/c/f.txt"});
    const AnsiString innermost = deep.Shown("a/b/c/");
    int pumpsAfterStop = -1;
    ops.onPump = [&](const AnsiString& directory) {
        if (StopRequested) ++pumpsAfterStop;
        else if (directory == innermost) StopRequested = true, pumpsAfterStop = 0;
    };
    const std::string listing = List(deep.Root(), kTextFormat);
    EXPECT_EQ(pumpsAfterStop, 3);
    EXPECT_EQ(CheckListingShape(listing, kTextFormat), "");
    EXPECT_NE(listing.find(TextDir(6, "c")), std::string::npos);
}

}  // namespace
