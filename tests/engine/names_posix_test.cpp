// Names as POSIX gives them: bytes, usually UTF-8, written as Windows-1251,
// with the characters that would break a line or the XML made safe; and the
// entries that only POSIX has (links of every kind).
#include "listing_test_support.h"
#include "walk/find.h"

#include <cstdlib>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct NameCase {
    const char* name;  // bytes as created on disk
    const char* xml;   // as written in the XML form
    const char* text;  // as written in the text form
};

const NameCase kNames[] = {
    {"plain.txt", "plain.txt", "plain.txt"},
    {"Отчёт.txt", "\xCE\xF2\xF7\xB8\xF2.txt", "\xCE\xF2\xF7\xB8\xF2.txt"},
    {"日本", "??", "??"},
    {"café", "caf?", "caf?"},
    {"bad\xFF\xFEutf8", "bad??utf8", "bad??utf8"},
    {"cut\xE6\x97", "cut??", "cut??"},  // a sequence cut short
    {"line\nfeed\ttab\x01", "line_feed_tab_", "line_feed_tab_"},
    {"a<b>\"c\"&d", "a_b>_c__d", "a<b>\"c\"_d"},
    {"100% %s", "100% %s", "100% %s"},
};

using PosixNames = ListingTest;

TEST_F(PosixNames, FileAndDirectoryNamesAreConvertedAndMadeSafe) {
    for (const NameCase& c : kNames) {
        TempTree tree;
        tree.Add(std::string(c.name) + "/" + c.name);
        const std::string label = tree.Label().str();
        EXPECT_EQ(List(tree.Root(), kXmlFormat),
                  XmlHead(label) + XmlDir(c.xml) + XmlFile(c.xml) + XmlDirEnd() + XmlTail())
            << c.name;
        EXPECT_EQ(List(tree.Root(), kTextFormat),
                  TextHead(label) + TextDir(2, c.text) + TextFile(4, c.text) + TextDirEnd(2, c.text) + TextTail(label))
            << c.name;
    }
}

TEST_F(PosixNames, RootLabelGetsTheSameTreatment) {
    TempTree tree;
    tree.Add("Дом & <\"сад\">\n/");
    const SysPath root = tree.Path("Дом & <\"сад\">\n/");
    const std::string base = tree.Label().str() + "/";
    EXPECT_EQ(List(root, kXmlFormat), XmlHead(base + W("Дом _ __сад_>_")) + XmlTail());
    EXPECT_EQ(List(root, kTextFormat), TextHead(base + W("Дом & <\"сад\">_")) + TextTail(base + W("Дом & <\"сад\">_")));
}

TEST_F(PosixNames, CyrillicMaskMatchesCyrillicExtension) {
    TempTree tree = MakeTree({"d/смета.бак", "d/смета.txt"});
    masks.Add("бак");
    const std::string label = tree.Label().str();
    EXPECT_EQ(List(tree.Root(), kTextFormat),
              TextHead(label) + TextDir(2, "d") + TextFile(4, W("смета.txt")) + TextDirEnd(2, "d") + TextTail(label));
}

TEST_F(PosixNames, XmlOfEveryNameIsWellFormed) {
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    TempTree tree;
    for (const NameCase& c : kNames) tree.Add(std::string("d") + c.name + "/" + c.name);
    tree.Add("]]>&amp;<!--x-->/<?pi?>");
    const SysPath output = scratch.Path("all.xml");
    CreateList(tree.Root(), output, kXmlFormat, false, ops);
    const std::string command = "xmllint --noout '" + output.native() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(output);
}

using PosixLinks = ListingTest;

TEST_F(PosixLinks, LinkToADirectoryIsWalkedAndABrokenLinkIsAFile) {
    TempTree tree = MakeTree({"real/inside.txt"});
    ASSERT_EQ(symlink("real", tree.Path("link").c_str()), 0);
    TempTree other = MakeTree({"only/"});
    ASSERT_EQ(symlink("nowhere", other.Path("only/broken").c_str()), 0);
    ASSERT_EQ(symlink("self", other.Path("only/self").c_str()), 0);  // ELOOP when followed
    const std::string label = tree.Label().str();
    const std::string real = TextDir(2, "real") + TextFile(4, "inside.txt") + TextDirEnd(2, "real");
    const std::string link = TextDir(2, "link") + TextFile(4, "inside.txt") + TextDirEnd(2, "link");
    const bool realFirst = FirstInEnumerationOrder(tree.Root(), "real", "link") == "real";
    EXPECT_EQ(List(tree.Root(), kTextFormat), TextHead(label) + (realFirst ? real + link : link + real) + TextTail(label));

    const std::string listing = List(other.Root(), kTextFormat);
    EXPECT_NE(listing.find(TextFile(4, "broken")), std::string::npos) << listing;
    EXPECT_NE(listing.find(TextFile(4, "self")), std::string::npos) << listing;
}

// Two links to ".." made the walk grow as 2^depth; each link back up, to
// the parent or (by an absolute path) to the root, now stands as an empty
// directory, and the run says which and where it leads.
TEST_F(PosixLinks, LinkBackUpTheTreeIsListedEmptyAndReported) {
    TempTree tree = MakeTree({"a/f.txt", "a/sub/"});
    ASSERT_EQ(symlink("..", tree.Path("a/up1").c_str()), 0);
    ASSERT_EQ(symlink("..", tree.Path("a/up2").c_str()), 0);
    ASSERT_EQ(symlink(tree.Dir().c_str(), tree.Path("a/sub/top").c_str()), 0);
    const std::string listing = List(tree.Root(), kTextFormat);
    EXPECT_EQ(CheckListingShape(listing, kTextFormat), "");
    for (const char* link : {"up1", "up2"})
        EXPECT_NE(listing.find(TextDir(4, link) + TextDirEnd(4, link)), std::string::npos) << link << listing;
    EXPECT_NE(listing.find(TextDir(6, "top") + TextDirEnd(6, "top")), std::string::npos) << listing;
    EXPECT_EQ(ListingLines(listing).size(), 13u) << listing;  // nothing walked twice
    EXPECT_EQ(outcome, ListingOutcome::kIncomplete);

    std::map<std::string, std::string> reported;  // link -> where it leads
    for (const Problem& loop : ops.unreadable) {
        EXPECT_EQ(loop.kind, ProblemKind::kLoop) << loop.path.str();
        reported[loop.path.str()] = loop.loopTarget.str();
    }
    const std::string label = tree.Label().str();
    EXPECT_EQ(reported, (std::map<std::string, std::string>{{label + "/a/up1", label},
                                                            {label + "/a/up2", label},
                                                            {label + "/a/sub/top", label}}));
}

// Opened relative to their parents, directories far below PATH_MAX are
// listed like any other: 24 nested names of 200 characters.
TEST_F(PosixLinks, DirectoryBeyondPathMaxIsListedInFull) {
    TempTree tree;
    const std::string name(200, 'n');
    int dir = open(tree.Dir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    for (int level = 0; level < 24; ++level) {
        ASSERT_EQ(mkdirat(dir, name.c_str(), 0755), 0);
        const int child = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(dir);
        ASSERT_GE(child, 0);
        dir = child;
    }
    close(openat(dir, "deepest.txt", O_CREAT | O_WRONLY, 0644));
    close(dir);

    const std::string label = tree.Label().str();
    std::string expected = TextHead(label);
    for (int level = 0; level < 24; ++level) expected += TextDir(2 + 2 * level, name);
    expected += TextFile(2 + 2 * 24, "deepest.txt");
    for (int level = 23; level >= 0; --level) expected += TextDirEnd(2 + 2 * level, name);
    EXPECT_EQ(List(tree.Root(), kTextFormat), expected + TextTail(label));
    EXPECT_EQ(outcome, ListingOutcome::kDone);

    // std::filesystem cannot remove what it cannot name; rm can.
    EXPECT_EQ(std::system(("rm -rf '" + tree.Dir().string() + "/" + name + "'").c_str()), 0);
}

}  // namespace
