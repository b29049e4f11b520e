// Names as POSIX gives them: bytes, usually UTF-8, written as Windows-1251,
// with the characters that would break a line or the XML made safe; and the
// entries that only POSIX has (links of every kind).
#include "listing_test_support.h"

#include <cstdlib>
#include <map>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    const SysPath root = tree.Path("Дом & <\"сад\">\n/");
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
    const SysPath output = scratch.Path("all.xml");
    CreateList(tree.Root(), output, kXml, false, ops);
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
    EXPECT_EQ(List(tree.Root(), kText), TextHead(label) + (realFirst ? real + link : link + real) + TextTail(label));

    const std::string listing = List(other.Root(), kText);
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
    const std::string listing = List(tree.Root(), kText);
    EXPECT_EQ(CheckListingShape(listing, kText), "");
    for (const char* link : {"up1", "up2"})
        EXPECT_NE(listing.find(TextDir(4, link) + TextDirEnd(4, link)), std::string::npos) << link << listing;
    EXPECT_NE(listing.find(TextDir(6, "top") + TextDirEnd(6, "top")), std::string::npos) << listing;
    EXPECT_EQ(ListingLines(listing).size(), 13u) << listing;  // nothing walked twice
    EXPECT_EQ(outcome, ListingOutcome::kIncomplete);

    std::map<std::string, std::string> reported;  // link -> where it leads
    for (const UnreadableDirectory& loop : ops.unreadable) {
        EXPECT_EQ(loop.error, kFindLoop) << loop.path.str();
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
    EXPECT_EQ(List(tree.Root(), kText), expected + TextTail(label));
    EXPECT_EQ(outcome, ListingOutcome::kDone);

    // std::filesystem cannot remove what it cannot name; rm can.
    EXPECT_EQ(std::system(("rm -rf '" + tree.Dir().string() + "/" + name + "'").c_str()), 0);
}

// A child process with a low descriptor limit (soft and hard, so it cannot be
// raised) lists a tree far deeper than that limit. Every level also holds a
// side directory with a file, so on the way back up the walk needs levels
// whose descriptors were given up; the listing must equal the one made with
// descriptors to spare.
TEST_F(ListingTest, TreeDeeperThanTheDescriptorLimitIsListedInFull) {
    constexpr int kLevels = 400;
    TempTree tree;
    int dir = open(tree.Dir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    for (int level = 0; level < kLevels; ++level) {
        ASSERT_EQ(mkdirat(dir, "side", 0755), 0);
        close(openat(dir, "side/f.txt", O_CREAT | O_WRONLY, 0644));
        ASSERT_EQ(mkdirat(dir, "d", 0755), 0);
        const int child = openat(dir, "d", O_RDONLY | O_DIRECTORY);
        close(dir);
        ASSERT_GE(child, 0);
        dir = child;
    }
    close(dir);

    const std::string unlimited = List(tree.Root(), kText);
    ASSERT_EQ(outcome, ListingOutcome::kDone);
    const SysPath output = scratch.Path("limited.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit low{32, 32};
        if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(2);
        RecordingOps quiet;
        const ListingOutcome limited = CreateList(tree.Root(), output, kText, false, quiet);
        _exit(limited == ListingOutcome::kDone && quiet.unreadable.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(output), unlimited);
    // Every level and every side directory's file is there.
    std::size_t files = 0;
    for (std::size_t at = unlimited.find("f.txt"); at != std::string::npos; at = unlimited.find("f.txt", at + 1))
        ++files;
    EXPECT_EQ(files, static_cast<std::size_t>(kLevels));
    // std::filesystem's removal opens one descriptor a level too; rm copes.
    EXPECT_EQ(std::system(("rm -rf '" + tree.Dir().string() + "/d'").c_str()), 0);
}

TEST_F(ListingTest, FullDiskIsReportedAsAnError) {
    TempTree tree = MakeTree({"a.txt"});
    try {
        CreateList(tree.Root(), SysPath("/dev/full"), kXml, false, ops);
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
    EXPECT_THROW(CreateList(tree.Root(), SysPath("/dev/full"), kXml, false, ops), ListingError);
    EXPECT_LT(ops.pumps, 4000);
}

}  // namespace
