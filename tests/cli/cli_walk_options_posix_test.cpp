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

// The forms made for programs and people say a link is one, with its target
// byte for byte, and mark a directory listed but not entered; the XML and
// text forms stay as they were (above).
TEST_F(CliLinks, JsonAndHtmlTellLinksAndDirectoriesNotEntered) {
    TempTree tree;
    tree.Add("d/f.txt", "hello");
    tree.Add("deep/a/b.txt");
    std::filesystem::create_directory_symlink("d", tree.Path("ld"));
    std::filesystem::create_symlink("d/f.txt", tree.Path("lf"));
    std::filesystem::create_symlink("nowhere", tree.Path("dangling"));
    std::filesystem::create_symlink("caf\xe9", tree.Path("odd"));
    std::filesystem::create_symlink("<b>\n", tree.Path("hostile"));
    const std::string label = tree.Label().str();
    std::string jsonRoot, pageRoot;
    for (const char c : label) {
        if (c == '\\' || c == '"') jsonRoot += '\\';
        jsonRoot += c;
        pageRoot += c == '\\' ? std::string("\\x5c") : std::string(1, c);
    }
    const std::string json =
        "{\"directory\": \"" + jsonRoot + "\", \"contents\": [\n"
        "{\"type\": \"directory\", \"name\": \"d\", \"contents\": [\n"
        "{\"type\": \"file\", \"name\": \"f.txt\", \"size\": 5}\n"
        "]},\n"
        "{\"type\": \"link\", \"name\": \"dangling\", \"target\": \"nowhere\", \"size\": 7},\n"
        "{\"type\": \"directory\", \"name\": \"deep\", \"contents\": [\n"
        "{\"type\": \"directory\", \"name\": \"a\", \"entered\": false, \"reason\": \"max-depth\", \"contents\": []}\n"
        "]},\n"
        "{\"type\": \"link\", \"name\": \"hostile\", \"target\": \"<b>\\u000a\", \"size\": 4},\n"
        "{\"type\": \"link\", \"name\": \"ld\", \"target\": \"d\", \"size\": 1},\n"
        "{\"type\": \"link\", \"name\": \"lf\", \"target\": \"d/f.txt\", \"size\": 7},\n"
        "{\"type\": \"link\", \"name\": \"odd\", \"target\": \"caf\\ufffd\", \"target_bytes\": \"Y2Fm6Q==\", \"size\": 4}\n"
        "],\n"
        "\"report\": {\"directories\": 3, \"files\": 6, \"bytes\": 28, \"complete\": true}}\n";
    const std::string page = "r" + pageRoot + "\nos\ndd\nff.txt\t5\nu\nldangling\tnowhere\t7\nddeep\nda\nnmax-depth\nu\nu\n"
                             "lhostile\t\\x3cb>\\x0a\t4\nlld\td\t1\nllf\td/f.txt\t7\nlodd\tcaf\xef\xbf\xbd\t4\necomplete\n";
    for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
        const CliResult asJson =
            RunCli({jobs, "--sort", "name", "--sizes", "--max-depth", "2", "--format", "json", Arg(tree.Root()), "-"});
        EXPECT_EQ(asJson.exitCode, 0) << asJson.err;
        EXPECT_EQ(asJson.out, json) << jobs;
        const CliResult asHtml =
            RunCli({jobs, "--sort", "name", "--sizes", "--max-depth", "2", "--format", "html", Arg(tree.Root()), "-"});
        EXPECT_EQ(asHtml.exitCode, 0) << asHtml.err;
        EXPECT_EQ(PageData(asHtml.out), page) << jobs;
    }
}

// A directory swapped for a link to a secret one at the moment the program
// opens it (by a shim loaded into the program, whichever thread opens it):
// without -L it is listed empty, named on standard error with the system's
// reason, and the run says it is incomplete; with -L the link is followed.
TEST_F(CliLinks, DirectorySwappedForALinkAsItIsOpenedIsNotEntered) {
    const TempTree tree = MakeTree({"a/x.txt", "z/inside.txt", "zz.txt"});
    const TempTree secret = MakeTree({"secret.txt"});
    const std::string away = scratch.Path("z.moved").string();
    const std::string label = tree.Label().str();
    setenv("TEMBREL_SWAP_NAME", "z", 1);
    setenv("TEMBREL_SWAP_AWAY", away.c_str(), 1);
    setenv("TEMBREL_SWAP_TARGET", secret.Dir().c_str(), 1);
    struct Case {
        const char* jobs;
        const char* format;
        bool follow;
    };
    std::vector<Case> cases;
    for (const char* jobs : {"--jobs=1", "--jobs=2", "--jobs=4", "--jobs=8"})
        for (const char* format : {"json", "xml", "html"})
            for (const bool follow : {false, true}) cases.push_back({jobs, format, follow});
    for (const Case& c : cases) {
        std::vector<std::string> args = {c.jobs, "--sort", "name", "--format", c.format};
        if (c.follow) args.push_back("-L");
        args.push_back(Arg(tree.Root()));
        args.push_back("-");
        setenv("LD_PRELOAD", TEMBREL_SWAP_ON_OPEN, 1);
        const CliResult result = RunCli(args);
        unsetenv("LD_PRELOAD");
        const std::string what = std::string(c.jobs) + " " + c.format + (c.follow ? " -L" : "");
        // The shim swapped z: put it back for the next run.
        ASSERT_TRUE(std::filesystem::is_symlink(tree.Path("z"))) << what << ": the swap never happened";
        std::filesystem::remove(tree.Path("z"));
        std::filesystem::rename(away, tree.Path("z"));
        if (c.follow) {
            EXPECT_EQ(result.exitCode, 0) << what << result.err;
            EXPECT_NE(result.out.find("secret.txt"), std::string::npos) << what;
            continue;
        }
        EXPECT_EQ(result.exitCode, 3) << what;
        EXPECT_EQ(OnlyLine(result.err), "tembrel-list: cannot read \"" + label + "/z\": Not a directory") << what;
        EXPECT_EQ(result.out.find("secret"), std::string::npos) << what << "\n" << result.out;
        if (std::string(c.format) == "json") {
            EXPECT_NE(result.out.find("{\"type\": \"directory\", \"name\": \"z\", \"entered\": false, \"reason\": "
                                      "\"unreadable\", \"contents\": []}"),
                      std::string::npos)
                << result.out;
            EXPECT_NE(result.out.find("\"complete\": false"), std::string::npos) << result.out;
        } else if (std::string(c.format) == "xml") {
            EXPECT_NE(result.out.find(XmlDir("z") + XmlDirEnd()), std::string::npos) << result.out;
        } else {
            EXPECT_NE(PageData(result.out).find("dz\nnunreadable\n!" + label + "/z\tNot a directory\nu\n"),
                      std::string::npos)
                << PageData(result.out);
        }
    }
    unsetenv("TEMBREL_SWAP_NAME");
    unsetenv("TEMBREL_SWAP_AWAY");
    unsetenv("TEMBREL_SWAP_TARGET");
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
