// Names as POSIX gives them: bytes, usually UTF-8, written as Windows-1251,
// with the characters that would break a line or the XML made safe; and the
// entries that only POSIX has (links of every kind).
#include "listing_test_support.h"

#include <cstdlib>
#include <fstream>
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
        EXPECT_EQ(List(tree.Root(), kXml),
                  XmlHead(label) + XmlDir(c.xml) + XmlFile(c.xml) + XmlDirEnd() + XmlTail())
            << c.name;
        EXPECT_EQ(List(tree.Root(), kText),
                  TextHead(label) + TextDir(2, c.text) + TextFile(4, c.text) + TextDirEnd(2, c.text) + TextTail(label))
            << c.name;
    }
}

TEST_F(PosixNames, RootLabelGetsTheSameTreatment) {
    TempTree tree;
    tree.Add("Дом & <\"сад\">\n/");
    const AnsiString root = tree.Path("Дом & <\"сад\">\n/");
    const std::string base = tree.Label().str() + "/";
    EXPECT_EQ(List(root, kXml), XmlHead(base + W("Дом _ __сад_>_")) + XmlTail());
    EXPECT_EQ(List(root, kText), TextHead(base + W("Дом & <\"сад\">_")) + TextTail(base + W("Дом & <\"сад\">_")));
}

TEST_F(PosixNames, CyrillicMaskMatchesCyrillicExtension) {
    TempTree tree = MakeTree({"d/смета.бак", "d/смета.txt"});
    masks.Add("бак");
    const std::string label = tree.Label().str();
    EXPECT_EQ(List(tree.Root(), kText),
              TextHead(label) + TextDir(2, "d") + TextFile(4, W("смета.txt")) + TextDirEnd(2, "d") + TextTail(label));
}

TEST_F(PosixNames, XmlOfEveryNameIsWellFormed) {
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    TempTree tree;
    for (const NameCase& c : kNames) tree.Add(std::string("d") + c.name + "/" + c.name);
    tree.Add("]]>&amp;<!--x-->/<?pi?>");
    const AnsiString output = scratch.Path("all.xml");
    CreateList(tree.Root(), output, kXml, false, ops);
    const std::string command = "xmllint --noout '" + output.str() + "' 2>&1";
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
    EXPECT_EQ(List(tree.Root(), kText), TextHead(label) + (realFirst ? real + link : link + real) + TextTail(label));

    const std::string listing = List(other.Root(), kText);
    EXPECT_NE(listing.find(TextFile(4, "broken")), std::string::npos) << listing;
    EXPECT_NE(listing.find(TextFile(4, "self")), std::string::npos) << listing;
}

TEST_F(PosixLinks, LinkBackUpTheTreeEndsWhereThePathCanNoLongerBeOpened) {
    TempTree tree = MakeTree({"a/"});
    ASSERT_EQ(symlink("..", tree.Path("a/up").c_str()), 0);
    const std::string listing = List(tree.Root(), kXml);
    EXPECT_EQ(CheckListingShape(listing, kXml), "");
    // The loop was followed level after level until the system refused the
    // path (Linux stops after 40 links in one path).
    EXPECT_GT(ListingLines(listing).size(), 80u);
}

TEST_F(PosixLinks, DirectoryWhosePathIsTooLongIsListedEmpty) {
    // 24 nested directories of 200 characters: the deepest paths pass PATH_MAX,
    // so opening them fails (ENAMETOOLONG) and they are listed empty.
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
    close(openat(dir, "unreachable.txt", O_CREAT | O_WRONLY, 0644));
    close(dir);

    const std::string listing = List(tree.Root(), kText);
    EXPECT_EQ(CheckListingShape(listing, kText), "");
    EXPECT_EQ(listing.find("unreachable.txt"), std::string::npos);
    // Every level that could be opened is there, and the first that could not
    // stands as an empty directory.
    const std::size_t opened = (4095 - tree.Root().str().size()) / (name.size() + 1);
    const std::string emptyLevel = TextDir(2 * static_cast<int>(opened + 1), name) +
                                   TextDirEnd(2 * static_cast<int>(opened + 1), name);
    EXPECT_NE(listing.find(emptyLevel), std::string::npos);

    // std::filesystem cannot remove what it cannot name; rm can.
    EXPECT_EQ(std::system(("rm -rf '" + tree.Dir().string() + "/" + name + "'").c_str()), 0);
}

TEST_F(ListingTest, FullDiskIsReportedAsAnError) {
    TempTree tree = MakeTree({"a.txt"});
    try {
        CreateList(tree.Root(), "/dev/full", kXml, false, ops);
        FAIL() << "a write to a full disk was reported as success";
    } catch (const ListingError& error) {
        EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
    }
    EXPECT_EQ(ops.calls, (std::vector<std::string>{"show", "disable", "enable", "close"}));
}

}  // namespace

namespace {

TEST_F(ListingTest, FullDiskEndsTheWalkAtTheFirstFailedWrite) {
    // Far more listing than one stream buffer holds.
    TempTree tree;
    for (int i = 0; i < 4000; ++i) tree.Add("d/file-with-a-fairly-long-name-" + std::to_string(i) + ".txt");
    EXPECT_THROW(CreateList(tree.Root(), "/dev/full", kXml, false, ops), ListingError);
    EXPECT_LT(ops.pumps, 4000);
}

}  // namespace
