// The walk's options where only POSIX shows them: symbolic links, which
// Linux does not follow unless asked, and a file system mounted inside the
// tree.
#include "cli_test_support.h"
#include "tests/support/listing_lines.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using CliLinks = CliTest;

TEST_F(CliLinks, LinksAreFilesUnlessFollowed) {
    const TempTree tree = MakeTree({"d/f.txt"});
    std::filesystem::create_directory_symlink("d", tree.Path("ld"));
    std::filesystem::create_symlink("d/f.txt", tree.Path("lf.BAK"));
    std::filesystem::create_symlink("nowhere", tree.Path("broken"));
    const std::string label = tree.Label().str();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;  // between head and tail
    };
    const Case cases[] = {
        // A link is a file under its own name; the masks apply to it.
        {{"--format", "xml"},
         {XmlFile("broken"), XmlDir("d"), XmlFile("f.txt"), XmlDirEnd(), XmlFile("ld")}},
        {{"--format", "xml", "--dirs-only"}, {XmlDir("d"), XmlDirEnd()}},
        {{"--format", "xml", "--follow-links"},
         {XmlFile("broken"), XmlDir("d"), XmlFile("f.txt"), XmlDirEnd(), XmlDir("ld"), XmlFile("f.txt"),
          XmlDirEnd()}},
        {{"-L", "--format", "text", "--no-default-excludes"},
         {TextFile(2, "broken"), TextDir(2, "d"), TextFile(4, "f.txt"), TextDirEnd(2, "d"), TextDir(2, "ld"),
          TextFile(4, "f.txt"), TextDirEnd(2, "ld"), TextFile(2, "lf.BAK")}},
    };
    for (const Case& c : cases) {
        for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
            std::vector<std::string> args = c.args;
            args.insert(args.begin(), {jobs, "--sort", "name"});
            args.push_back(Arg(tree.Root()));
            args.push_back("-");
            const CliResult result = RunCli(args);
            EXPECT_EQ(result.exitCode, 0) << result.err;
            std::string expected = c.args[1] == "xml" ? XmlHead(label) : TextHead(label);
            for (const std::string& line : c.lines) expected += line;
            expected += c.args[1] == "xml" ? XmlTail() : TextTail(label);
            EXPECT_EQ(result.out, expected) << jobs << " " << c.args.back();
        }
    }
}

using CliDevices = CliTest;

// A file system mounted inside the tree is listed but not entered with -x.
TEST_F(CliDevices, OneFileSystemListsButDoesNotEnterAnotherDevice) {
    const TempTree tree = MakeTree({"mnt/", "here.txt"});
    if (mount("tembrel-test", tree.Path("mnt").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root in a namespace that allows it)";
    WriteFile(tree.Path("mnt/inside.txt"), "x");
    const std::string label = tree.Label().str();
    for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
        const CliResult entered = RunCli({jobs, "--sort", "name", Arg(tree.Root()), "-"});
        EXPECT_EQ(entered.out, TextHead(label) + TextFile(2, "here.txt") + TextDir(2, "mnt") +
                                   TextFile(4, "inside.txt") + TextDirEnd(2, "mnt") + TextTail(label));
        const CliResult kept = RunCli({jobs, "--sort", "name", "-x", "--summary", Arg(tree.Root()), "-"});
        EXPECT_EQ(kept.exitCode, 0) << kept.err;
        EXPECT_EQ(OnlyLine(kept.err), "1 directories, 1 files");
        EXPECT_EQ(kept.out, TextHead(label) + TextFile(2, "here.txt") + TextDir(2, "mnt") + TextDirEnd(2, "mnt") +
                                TextTail(label));
    }
    umount(tree.Path("mnt").c_str());
}

}  // namespace
