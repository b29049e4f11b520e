// A manifest verified under Windows: each folder on a named file's way, and
// the file, are opened relative to the one before, and a symbolic link or
// junction among them is not followed without -L but named, as on POSIX.
// The tree is made on the host's side (TEMBREL_HOST_FIXTURES/linked-tree),
// where its links are real symbolic links. Wine shows a link to a folder as
// a reparse point by its name's attributes; a link to a file it shows as
// the file itself, so only the folder's link can be seen here.
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

const char kA[] = "87428fc522803d31065e7bce3cf03fe475096631e5e07bbd7a0fde60c4cf25c7";  // "a\n"
const char kF[] = "092fcfbbcfca3b5be7ae1b5e58538e92c35ab273ae13664fed0d67484c8e78a6";  // "f\n"

std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

TEST_F(CliTest, ManifestVerifyFollowsNoLinkToAFolderWithoutBeingAsked) {
    const char* fixtures = std::getenv("TEMBREL_HOST_FIXTURES");
    if (!fixtures) GTEST_SKIP() << "no tree with links made for this run";
    const std::string tree = WindowsPath(std::string(fixtures) + "/linked-tree");
    const SysPath manifest = scratch.Path("linked.sha256");
    WriteFile(manifest, std::string(kA) + "  a.txt\n" + kF + "  linkdir/f.txt\n" + kF + "  real/f.txt\n" + kF +
                            "  real/inner/../f.txt\n" + kF + "  linkdir/inner/f.txt\n" + kA + "  real\n");
    const CliResult plain = RunCli({"--compare", Arg(manifest), tree});
    EXPECT_EQ(plain.exitCode, 3) << plain.err;
    EXPECT_EQ(plain.out,
              "! linkdir/f.txt: a symbolic link (not followed)\n"
              "! linkdir/inner/f.txt: a symbolic link (not followed)\n"
              "! real: not a regular file\n"
              "! real/inner/../f.txt: not a path below the directory\n"
              "# the directory is incomplete: some named files could not be read\n"
              "# 0 added, 0 removed, 0 changed, 0 moved, 4 unreadable\n");
    // -L: the link is followed, and the file behind it is the one named.
    const CliResult followed = RunCli({"--compare", Arg(manifest), "-L", tree});
    EXPECT_EQ(followed.exitCode, 3) << followed.err;
    EXPECT_EQ(followed.out,
              "- linkdir/inner/f.txt\n"
              "! real: not a regular file\n"
              "! real/inner/../f.txt: not a path below the directory\n"
              "# the directory is incomplete: some named files could not be read\n"
              "# 0 added, 1 removed, 0 changed, 0 moved, 2 unreadable\n");
}

// A manifest made where names are bytes (Linux) may name one that is not
// UTF-8, which no Windows name can be: that line alone is reported, as a
// file not there, and every other line verifies as it would without it; a
// name that is UTF-8 for the same letter ("café") is not taken for it.
TEST_F(CliTest, ManifestPathNotUtf8IsThatLinesProblemOnly) {
    TempTree tree;
    tree.Add("a.txt", "a\n");
    tree.Add("caf\xc3\xa9.txt", "a\n");
    tree.Add("sub/f.txt", "f\n");
    tree.Add("sub/changed.txt", "a\n");
    const SysPath manifest = scratch.Path("bytes.sha256");
    WriteFile(manifest, std::string(kA) + "  a.txt\n" + kA + "  caf\xe9.txt\n" + kA + "  caf\xc3\xa9.txt\n" + kF +
                            "  sub/\xff/f.txt\n" + kF + "  sub/f.txt\n" + kF + "  sub/changed.txt\n" + kF +
                            "  \xff\xfe\n");
    const std::string expected =
        "- \"caf\\xe9.txt\"\n"
        "~ sub/changed.txt: sha256 092fcfbbcfca\xe2\x80\xa6 -> 87428fc52280\xe2\x80\xa6\n"
        "- \"sub/\\xff/f.txt\"\n"
        "- \"\\xff\\xfe\"\n"
        "# 0 added, 3 removed, 1 changed, 0 moved\n";
    const CliResult text = RunCli({"--compare", Arg(manifest), Arg(tree.Root())});
    EXPECT_EQ(text.exitCode, 1) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out, expected);
    // The same in JSON, each such path in base64 as its bytes.
    const CliResult json = RunCli({"--compare", Arg(manifest), "--format", "json", Arg(tree.Root())});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    EXPECT_NE(json.out.find("{\"change\": \"removed\", \"path\": \"caf\\ufffd.txt\", \"path_bytes\": \"Y2Fm6S50eHQ=\", "),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"removed\": 3, \"changed\": 1"), std::string::npos) << json.out;
}

}  // namespace
