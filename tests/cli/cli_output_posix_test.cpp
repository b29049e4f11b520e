// How tembrel-list puts its listing in OUTPUT's place where only POSIX can
// show it: links, bind mounts, owners, sticky folders, hard links.
#include "cli_test_support.h"
#include "process.h"
#include "tests/support/listing_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

class CliOutputPosix : public CliTest {
protected:
    static std::set<std::string> NamesIn(const SysPath& dir) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().native());
        return names;
    }
    // The listing of tree (which holds a.txt and a directory `way` leading
    // to OUTPUT's folder) when `way` holds these files.
    static std::string ListingThrough(const TempTree& tree, const std::vector<std::string>& inWay) {
        const std::string label = tree.Label().str();
        std::string listing = TextHead(label) + TextFile(2, "a.txt") + TextDir(2, "way");
        for (const std::string& name : inWay) listing += TextFile(4, name);
        return listing + TextDirEnd(2, "way") + TextTail(label);
    }
    // Runs tembrel-list as the user nobody (the tests run as root), or says
    // why it cannot.
    static bool CanRunAsNobody(std::string* why) {
        if (geteuid() != 0) *why = "not root: cannot run as another user";
        else if (std::system("command -v setpriv >/dev/null 2>&1") != 0) *why = "setpriv is not installed";
        return why->empty();
    }
    int RunAsNobody(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", TEMBREL_LIST_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram("/usr/bin/setpriv", all, scratch.Path("nobody.out"), scratch.Path("nobody.err"));
    }
};

// Wherever the walk meets OUTPUT's folder, by a link it follows (-L) or a
// bind mount (with -x too, the mount being on the same device), the listing
// shows OUTPUT under its own name and never the file it is writing.
TEST_F(CliOutputPosix, ListingNeverShowsItsNewFileWhereverTheWalkMeetsOutputsFolder) {
    const TempTree tree = MakeTree({"a.txt"});
    const TempTree folder;
    const SysPath output = folder.Path("out.txt");
    ASSERT_EQ(symlink(folder.Dir().c_str(), tree.Path("way").c_str()), 0);

    // An existing OUTPUT shows as it is; a new one is not there yet.
    WriteFile(output, "the previous listing");
    CliResult result = RunCli({"-L", "--sort", "name", Arg(tree.Root()), Arg(output)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(output), ListingThrough(tree, {"out.txt"}));
    std::filesystem::remove(output);
    result = RunCli({"-L", "--sort", "name", Arg(tree.Root()), Arg(output)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(output), ListingThrough(tree, {}));
    EXPECT_EQ(NamesIn(folder.Dir()), std::set<std::string>{"out.txt"});

    // The same folder mounted inside the tree, in a mount namespace of the
    // run's own.
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "bind mounts not tried: unshare -m is refused here (needs root)";
    std::filesystem::remove(tree.Path("way"));
    std::filesystem::create_directory(tree.Path("way"));
    for (const char* oneFileSystem : {"", "-x"}) {
        WriteFile(output, "the previous listing");
        const std::string command = "mount --bind \"$1\" \"$2/way\" && shift 2 && exec \"$@\"";
        std::vector<std::string> args = {"-m", "sh", "-c", command, "sh", folder.Dir().native(), tree.Dir().native(),
                                         TEMBREL_LIST_PROGRAM, "--sort", "name"};
        if (*oneFileSystem) args.push_back(oneFileSystem);
        args.push_back(Arg(tree.Root()));
        args.push_back(Arg(output));
        EXPECT_EQ(RunProgram("/usr/bin/unshare", args, scratch.Path("bind.out"), scratch.Path("bind.err")), 0)
            << ReadFile(scratch.Path("bind.err"));
        EXPECT_EQ(ReadFile(output), ListingThrough(tree, {"out.txt"})) << oneFileSystem;
        EXPECT_EQ(NamesIn(folder.Dir()), std::set<std::string>{"out.txt"});
    }
}

// Where the file system makes no unnamed files (forced here by a test hook)
// the new file has a name, and whether the tree holds OUTPUT's folder is
// decided by identity: a tree named by a bind mount of OUTPUT's folder
// still has OUTPUT written directly and listed under its own name.
TEST_F(CliOutputPosix, WithoutUnnamedFilesTheTreeIsFoundByIdentity) {
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "bind mounts not tried: unshare -m is refused here (needs root)";
    const TempTree tree = MakeTree({"a.txt"});
    const TempTree mountPoint;
    const SysPath output = tree.Path("out.txt");
    setenv("TEMBREL_TEST_NO_UNNAMED_FILES", "1", 1);
    for (const bool existing : {true, false}) {
        std::filesystem::remove(output);
        if (existing) WriteFile(output, "the previous listing");
        const std::string command = "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"";
        const std::vector<std::string> args = {"-m", "sh", "-c", command, "sh", tree.Dir().native(),
                                               mountPoint.Dir().native(), TEMBREL_LIST_PROGRAM, "--sort", "name",
                                               Arg(mountPoint.Root()), Arg(output)};
        EXPECT_EQ(RunProgram("/usr/bin/unshare", args, scratch.Path("bind.out"), scratch.Path("bind.err")), 0)
            << ReadFile(scratch.Path("bind.err"));
        const std::string label = mountPoint.Label().str();
        EXPECT_EQ(ReadFile(output), TextHead(label) + TextFile(2, "a.txt") + TextFile(2, "out.txt") + TextTail(label))
            << "existing " << existing;
        EXPECT_EQ(NamesIn(tree.Dir()), (std::set<std::string>{"a.txt", "out.txt"}));
    }
    unsetenv("TEMBREL_TEST_NO_UNNAMED_FILES");
}

// A name no folder can hold fails at once, with the system's reason.
TEST_F(CliOutputPosix, OutputNameTooLongFailsWithTheSystemsReason) {
    const TempTree tree = MakeTree({"a.txt"});
    const SysPath output = scratch.Path(std::string(256, 'n'));
    const CliResult result = RunCli({Arg(tree.Root()), Arg(output)});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(OnlyLine(result.err).find("File name too long"), std::string::npos) << result.err;
}

// A file mounted over OUTPUT's name (as containers are handed files)
// cannot be renamed over: it is written in place, before any walking is
// wasted, and the mounted file holds the listing.
TEST_F(CliOutputPosix, FileMountedOverOutputIsWrittenInPlace) {
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "bind mounts not tried: unshare -m is refused here (needs root)";
    const TempTree tree = MakeTree({"a.txt"});
    const TempTree folder;
    const SysPath mounted = folder.Path("host.txt");
    const SysPath output = folder.Path("out.txt");
    WriteFile(mounted, "the previous listing");
    WriteFile(output, "");
    const std::string command = "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"";
    const std::vector<std::string> args = {"-m", "sh", "-c", command, "sh", mounted.native(), output.native(),
                                           TEMBREL_LIST_PROGRAM, Arg(tree.Root()), Arg(output)};
    EXPECT_EQ(RunProgram("/usr/bin/unshare", args, scratch.Path("bind.out"), scratch.Path("bind.err")), 0)
        << ReadFile(scratch.Path("bind.err"));
    const std::string label = tree.Label().str();
    EXPECT_EQ(ReadFile(mounted), TextHead(label) + TextFile(2, "a.txt") + TextTail(label));
    EXPECT_EQ(NamesIn(folder.Dir()), (std::set<std::string>{"host.txt", "out.txt"}));
}

// Replacing must not fail where writing works: another user's OUTPUT in a
// sticky folder (as /tmp is), which the rename would be refused over, is
// written directly.
TEST_F(CliOutputPosix, OthersFileInAStickyFolderIsWrittenDirectly) {
    std::string why;
    if (!CanRunAsNobody(&why)) GTEST_SKIP() << why;
    const TempTree tree = MakeTree({"a.txt"});
    const TempTree sticky;
    ASSERT_EQ(chmod(sticky.Dir().c_str(), 01777), 0);
    ASSERT_EQ(chmod(tree.Dir().c_str(), 0755), 0);
    const SysPath output = sticky.Path("out.txt");
    WriteFile(output, "the previous listing");
    ASSERT_EQ(chmod(output.c_str(), 0666), 0);
    EXPECT_EQ(RunAsNobody({Arg(tree.Root()), Arg(output)}), 0) << ReadFile(scratch.Path("nobody.err"));
    const std::string label = tree.Label().str();
    EXPECT_EQ(ReadFile(output), TextHead(label) + TextFile(2, "a.txt") + TextTail(label));
    struct stat st;
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(NamesIn(sticky.Dir()), std::set<std::string>{"out.txt"});
}

// A replaced file keeps what it had: root replacing a user's 0600 listing
// leaves it that user's; a user who may write another's file but cannot
// give a new one its owner writes it in place; a file with another name
// is written in place, so both names show the new listing.
TEST_F(CliOutputPosix, ReplacedFileKeepsItsOwnerGroupModeAndOtherNames) {
    const TempTree tree = MakeTree({"a.txt"});
    ASSERT_EQ(chmod(tree.Dir().c_str(), 0755), 0);
    const std::string label = tree.Label().str();
    const std::string listing = TextHead(label) + TextFile(2, "a.txt") + TextTail(label);
    struct stat st;
    std::string why;
    const bool asNobody = CanRunAsNobody(&why);

    // Another user's file, replaced by root.
    if (geteuid() == 0) {
        const TempTree folder;
        const SysPath output = folder.Path("users.txt");
        WriteFile(output, "the previous listing");
        ASSERT_EQ(chown(output.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(output.c_str(), 0600), 0);
        const CliResult result = RunCli({Arg(tree.Root()), Arg(output)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadFile(output), listing);
        ASSERT_EQ(stat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(NamesIn(folder.Dir()), std::set<std::string>{"users.txt"});
    }

    // Root's file, writable by all, in a folder anyone may add to: nobody
    // cannot make a new file root's, so writes this one.
    if (asNobody) {
        const TempTree folder;
        ASSERT_EQ(chmod(folder.Dir().c_str(), 0777), 0);
        const SysPath output = folder.Path("roots.txt");
        WriteFile(output, "the previous listing");
        ASSERT_EQ(chmod(output.c_str(), 0666), 0);
        EXPECT_EQ(RunAsNobody({Arg(tree.Root()), Arg(output)}), 0) << ReadFile(scratch.Path("nobody.err"));
        EXPECT_EQ(ReadFile(output), listing);
        ASSERT_EQ(stat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        EXPECT_EQ(NamesIn(folder.Dir()), std::set<std::string>{"roots.txt"});
    }

    // A file with two names.
    {
        const TempTree folder;
        const SysPath output = folder.Path("out.txt"), other = folder.Path("other.txt");
        WriteFile(output, "the previous listing");
        ASSERT_EQ(link(output.c_str(), other.c_str()), 0);
        struct stat before;
        ASSERT_EQ(stat(output.c_str(), &before), 0);
        const CliResult result = RunCli({Arg(tree.Root()), Arg(output)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadFile(output), listing);
        EXPECT_EQ(ReadFile(other), listing);
        ASSERT_EQ(stat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, before.st_ino);
        EXPECT_EQ(st.st_nlink, 2u);
    }
    if (!asNobody) GTEST_SKIP() << "another user's run not tried: " << why;
}

}  // namespace
