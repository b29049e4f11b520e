// The walk's options where only POSIX shows them: symbolic links, which
// Linux does not follow unless asked, and a file system mounted inside the
// tree.
#include "cli_test_support.h"
#include "process.h"
#include "tests/support/listing_lines.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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

using CliDetails = CliTest;

// Sizes past 4 GiB (a sparse file), and entries whose details cannot be
// read: their lines stay, without the values, and each is named on stderr
// with exit status 3. A directory that can be read but not searched gives
// its names but not their details; root is not kept out, so root runs the
// lister as another user.
TEST_F(CliDetails, LargeSizesAndDetailsThatCannotBeRead) {
    const TempTree tree = MakeTree({"big.bin", "shut/inner.txt", "locked/"});
    ASSERT_EQ(truncate(tree.Path("big.bin").c_str(), 5LL << 30), 0);
    const CliResult big = RunCli({"--sizes", "--format", "xml", "--max-depth", "1", Arg(tree.Root()), "-"});
    EXPECT_NE(big.out.find("size=\"5368709120\""), std::string::npos) << big.out;

    ASSERT_EQ(chmod(tree.Path("shut").c_str(), 0444), 0);
    ASSERT_EQ(chmod(tree.Path("locked").c_str(), 0), 0);
    std::vector<std::string> args;
    std::string program = TEMBREL_LIST_PROGRAM;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is not installed";
        ASSERT_EQ(chmod(tree.Dir().c_str(), 0755), 0);
        args = {"--reuid=65534", "--regid=65534", "--clear-groups", TEMBREL_LIST_PROGRAM};
        program = "/usr/bin/setpriv";
    }
    for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
        std::vector<std::string> all = args;
        for (const char* arg : {jobs, "--sizes", "--times", "--sort", "name", "--format", "xml"}) all.push_back(arg);
        all.push_back(Arg(tree.Root()));
        all.push_back("-");
        const SysPath out = scratch.Path("out"), err = scratch.Path("err");
        EXPECT_EQ(RunProgram(program, all, out, err), 3) << ReadFile(err);
        const std::string listing = ReadFile(out);
        EXPECT_NE(listing.find(XmlFile("inner.txt")), std::string::npos) << listing;
        EXPECT_NE(ReadFile(err).find("shut/inner.txt\": Permission denied"), std::string::npos) << ReadFile(err);
    }
    // The JSON form says the listing is incomplete, and still parses: a
    // directory that cannot be read, and details that cannot be.
    if (std::system("test -x /usr/bin/python3") == 0) {
        std::vector<std::string> json = args;
        for (const char* arg : {"--sizes", "--format", "json"}) json.push_back(arg);
        json.push_back(Arg(tree.Root()));
        json.push_back("-");
        EXPECT_EQ(RunProgram(program, json, scratch.Path("out.json"), scratch.Path("err")), 3) << ReadFile(scratch.Path("err"));
        const std::string check = "/usr/bin/python3 -c \"import json, sys; r = json.load(open(sys.argv[1]))['report']; "
                                  "sys.exit(0 if r['complete'] is False and 'stopped' not in r else 1)\" '" +
                                  scratch.Path("out.json").string() + "'";
        EXPECT_EQ(std::system(check.c_str()), 0) << ReadFile(scratch.Path("out.json"));
    }
    chmod(tree.Path("shut").c_str(), 0755);
    chmod(tree.Path("locked").c_str(), 0755);
}

}  // namespace
