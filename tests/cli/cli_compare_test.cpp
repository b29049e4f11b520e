// The same comparisons from every build: listings and manifests the program
// made of one tree, before and after a change, compared by it natively and,
// for the Windows build, under Wine; each report must be these very bytes.
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class CliCompareEverywhere : public CliTest {
protected:
    // The tree made and listed, with sizes and SHA-256, sorted by name; then
    // changed and listed again.
    void ListBeforeAndAfter(const TempTree& tree, const SysPath& before, const SysPath& after);
};

const char kOriginal[] = "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt";  // Отчёт.txt

// The tree as it was, then changed: one file's content, one removed, one
// added, one moved to a new folder, one under a Cyrillic name changed. The
// reports are sorted by the paths' UTF-8 bytes, so "keep" comes before it.
void MakeBefore(const TempTree& tree) {
    tree.Add("a.txt", "hello\n");
    tree.Add("gone.txt", "gone");
    tree.Add(std::string("sub/") + kOriginal, "first");
    tree.Add("sub/keep.txt", "keep");
}

void ChangeIt(const TempTree& tree) {
    WriteFile(tree.Path("a.txt"), "hello, world\n");
    std::filesystem::remove(tree.Path("gone.txt"));
    tree.Add("new.txt", "new");
    std::filesystem::create_directory(tree.Path("moved"));
    std::filesystem::rename(tree.Path("sub/keep.txt"), tree.Path("moved/keep.txt"));
    WriteFile(tree.Path(std::string("sub/") + kOriginal), "second");
}

void CliCompareEverywhere::ListBeforeAndAfter(const TempTree& tree, const SysPath& before, const SysPath& after) {
    const auto list = [&](const SysPath& output) {
        const CliResult result = RunCli({"--sort", "name", "--format", "json", "--sizes", "--hash", "sha256",
                                         Arg(tree.Root()), Arg(output)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    };
    MakeBefore(tree);
    list(before);
    ChangeIt(tree);
    list(after);
}

const char kListingReport[] =
    "~ a.txt: size 6 -> 13, sha256 5891b5b522d5\xE2\x80\xA6 -> 853ff93762a0\xE2\x80\xA6\n"
    "- gone.txt\n"
    "+ moved\n"
    "+ new.txt\n"
    "> sub/keep.txt -> moved/keep.txt\n"
    "~ sub/\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt: size 5 -> 6, sha256 a7937b64b8ca\xE2\x80\xA6 -> "
    "16367aacb67a\xE2\x80\xA6\n"
    "# 2 added, 1 removed, 2 changed, 1 moved\n";

TEST_F(CliCompareEverywhere, ListingsAndTheTreeItselfGiveTheSameReport) {
    TempTree tree;
    const SysPath before = scratch.Path("before.json");
    const SysPath after = scratch.Path("after.json");
    ListBeforeAndAfter(tree, before, after);
    const CliResult listings = RunCli({"--compare", Arg(before), Arg(after)});
    EXPECT_EQ(listings.exitCode, 1) << listings.err;
    EXPECT_EQ(listings.out, kListingReport);
    EXPECT_EQ(listings.err, "");
    // NEW the tree itself: listed into a temporary file of the run's own.
    const CliResult now = RunCli({"--compare", Arg(before), Arg(tree.Root())});
    EXPECT_EQ(now.exitCode, 1) << now.err;
    EXPECT_EQ(now.out, kListingReport);
    EXPECT_EQ(now.err, "");
    // Nothing changed since: nothing to say.
    const CliResult same = RunCli({"--compare", Arg(after), Arg(tree.Root())});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "# 0 added, 0 removed, 0 changed, 0 moved\n");
}

// The page of the changes: NEW's tree in NEW's order, each change marked
// after its entry, the removed entry put back where it was, the same data
// bytes from every build (the page around them is fixed).
TEST_F(CliCompareEverywhere, PageOfTheChangesIsTheSameEverywhere) {
    TempTree tree;
    const SysPath before = scratch.Path("before.json");
    const SysPath after = scratch.Path("after.json");
    ListBeforeAndAfter(tree, before, after);
    const SysPath page = scratch.Path("changes.html");
    for (const std::string& now : {Arg(after), Arg(tree.Root())}) {
        const CliResult result = RunCli({"--sort", "name", "--compare", Arg(before), "--format", "html", now, Arg(page)});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(result.err, "");
        const std::string data = PageData(ReadFile(page));
        ASSERT_EQ(data.rfind("r", 0), 0u) << data;
        EXPECT_NE(data.find("\nosH\nwold\tcomplete\t"), std::string::npos) << data;
        EXPECT_NE(data.find("\nwnew\tcomplete\t"), std::string::npos) << data;
        const std::size_t counts = data.find("wcounts");
        ASSERT_NE(counts, std::string::npos) << data;
        EXPECT_EQ(data.substr(counts),
                  "wcounts\t2\t1\t2\t1\t0\t0\n"
                  "fa.txt\t13\t853ff93762a06ddbf722c4ebe9ddd66d8f63ddaea97f521c3ecc20da7c976020\n"
                  "xc\tsize 6 -> 13, sha256 5891b5b522d5\xE2\x80\xA6 -> 853ff93762a0\xE2\x80\xA6\n"
                  "dmoved\n"
                  "xa\n"
                  "fkeep.txt\t4\t6ca7ea2feefc88ecb5ed6356ed963f47dc9137f82526fdd25d618ea626d0803f\n"
                  "xm\tsub/keep.txt\n"
                  "u\n"
                  "fnew.txt\t3\t11507a0e2f5e69d5dfa40a62a1bd7b6ee57e6bcd85c67c9b8431b36fff21c437\n"
                  "xa\n"
                  "dsub\n"
                  "f\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt\t6\t"
                  "16367aacb67a4a017c8da8ab95682ccb390863780f7114dda0a0e0c55644c7c4\n"
                  "xc\tsize 5 -> 6, sha256 a7937b64b8ca\xE2\x80\xA6 -> 16367aacb67a\xE2\x80\xA6\n"
                  "u\n"
                  "fgone.txt\t4\t283bb9deef02e6843abfb538efa1eca70801bd8a701c3f98191e123496339247\n"
                  "xr\n"
                  "ecomplete\n");
    }
}

TEST_F(CliCompareEverywhere, ManifestVerifiedAgainstTheTreeGivesTheSameReport) {
    TempTree tree;
    MakeBefore(tree);
    const SysPath manifest = scratch.Path("tree.sha256");
    {
        const CliResult made = RunCli({"--sort", "name", "--format", "sha256sum", Arg(tree.Root()), Arg(manifest)});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const CliResult unchanged = RunCli({"--compare", Arg(manifest), Arg(tree.Root())});
        EXPECT_EQ(unchanged.exitCode, 0) << unchanged.err;
        EXPECT_EQ(unchanged.out, "# 0 added, 0 removed, 0 changed, 0 moved\n");
    }
    ChangeIt(tree);
    const CliResult verified = RunCli({"--compare", Arg(manifest), Arg(tree.Root())});
    EXPECT_EQ(verified.exitCode, 1) << verified.err;
    EXPECT_EQ(verified.out,
              "~ a.txt: sha256 5891b5b522d5\xE2\x80\xA6 -> 853ff93762a0\xE2\x80\xA6\n"
              "- gone.txt\n"
              "- sub/keep.txt\n"
              "~ sub/\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt: sha256 a7937b64b8ca\xE2\x80\xA6 -> "
              "16367aacb67a\xE2\x80\xA6\n"
              "# 0 added, 2 removed, 2 changed, 0 moved\n");
    EXPECT_EQ(verified.err, "");
    const CliResult extra = RunCli({"--compare", Arg(manifest), "--extra", Arg(tree.Root())});
    EXPECT_EQ(extra.exitCode, 1) << extra.err;
    EXPECT_EQ(extra.out,
              "~ a.txt: sha256 5891b5b522d5\xE2\x80\xA6 -> 853ff93762a0\xE2\x80\xA6\n"
              "- gone.txt\n"
              "+ moved/keep.txt\n"
              "+ new.txt\n"
              "- sub/keep.txt\n"
              "~ sub/\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt: sha256 a7937b64b8ca\xE2\x80\xA6 -> "
              "16367aacb67a\xE2\x80\xA6\n"
              "# 2 added, 2 removed, 2 changed, 0 moved\n");
}

}  // namespace

namespace {

// A manifest's path is the names it holds between '/': a backslash in one
// (an ordinary name character on Linux, a separator on Windows) never
// leads out of DIRECTORY, even to a file whose digest the line holds.
TEST_F(CliCompareEverywhere, ManifestPathNeverLeadsOutOfTheDirectory) {
    TempTree tree;
    tree.Add("inner/sub/x.txt", "x");
    tree.Add("outside.txt", "hello\n");
    const SysPath manifest = scratch.Path("escape.sha256");
    WriteFile(manifest,
              "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  sub\\..\\..\\outside.txt\n"
              "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  sub/../../outside.txt\n");
    const CliResult result = RunCli({"--compare", Arg(manifest), Arg(tree.Path("inner"))});
    EXPECT_EQ(result.exitCode, 3) << result.err;
    // '/' sorts before '\\'. Then, on Linux, no file has that name; on
    // Windows no file can, and the system says why.
    const std::string first = "! sub/../../outside.txt: not a path below the directory\n";
    const std::string escaped = "\"sub\\\\..\\\\..\\\\outside.txt\"";
    ASSERT_EQ(result.out.rfind(first, 0), 0u) << result.out;
    const std::string second = result.out.substr(first.size());
    EXPECT_TRUE(second.rfind("- " + escaped + "\n", 0) == 0 || second.rfind("! " + escaped + ": ", 0) == 0)
        << result.out;
}

}  // namespace
