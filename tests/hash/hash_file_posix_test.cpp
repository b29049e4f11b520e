// What only POSIX shows: sha256sum and xxh128sum on the same real files the
// portable tests hash, the system's own error codes, and what the opener
// refuses (a link, a FIFO, a file the user may not read).
#include "platform/hash/hash_file.h"
#include "reference_data.h"
#include "test_handles.h"
#include "../support/temp_tree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first word a tool prints for the file: its digest.
std::string ToolDigest(const char* tool, const SysPath& path) {
    const std::string command = std::string(tool) + " '" + path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "(cannot run " + command + ")";
    std::string output;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
    const int status = ::pclose(pipe);
    if (status != 0) return "(" + command + " failed)";
    return output.substr(0, output.find(' '));
}

TEST(HashFilePosix, TheToolsGiveTheDigestsTheTestsExpect) {
    TempTree tree;
    tree.Add("large", LargeFileContent());
    EXPECT_EQ(ToolDigest("sha256sum", tree.Path("large")), LargeFileSha256);
    EXPECT_EQ(ToolDigest("xxh128sum", tree.Path("large")), LargeFileXxh128);
    std::size_t count = 0;
    const DigestVector* vectors = ReferenceVectors(count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(vectors[i].name);
        tree.Add("vector", vectors[i].message);
        EXPECT_EQ(ToolDigest("sha256sum", tree.Path("vector")), vectors[i].sha256);
        EXPECT_EQ(ToolDigest("xxh128sum", tree.Path("vector")), vectors[i].xxh128);
    }
}

TEST(HashFilePosix, ReadingADirectoryFailsWithEISDIR) {
    TempTree tree;
    tree.Add("dir/");
    const OwnedFile dir = OpenDirectoryHandle(tree.Path("dir"));
    ASSERT_TRUE(dir.IsOpen());
    const std::unique_ptr<Digest> digest = MakeDigest(DigestKind::Sha256);
    HashBuffer buffer;
    const HashResult result = HashOpenFile(dir.Get(), buffer, {digest.get()});
    EXPECT_EQ(result.outcome, HashOutcome::ReadFailed);
    EXPECT_EQ(result.error, EISDIR);
}

TEST(HashFilePosix, OpenerRefusesLinksFifosAndDirectories) {
    TempTree tree;
    tree.Add("file", "content");
    tree.Add("dir/");
    ASSERT_EQ(::symlink("file", tree.Path("link").c_str()), 0);
    ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        int error;
    } const cases[] = {{"link", ELOOP}, {"fifo", EINVAL}, {"dir", EINVAL}, {"missing", ENOENT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        // A FIFO would hold a blocking open until a writer came: this returns.
        const OwnedFile file = OpenFileForHashing(tree.Path(c.name), error);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(error, c.error);
    }
}

// What is no regular file is never opened, not even to be looked at: a
// device's open can act on it (a tape rewinds) and a FIFO's lets a waiting
// writer go. Opens show as inotify events, queued as they happen; looking
// at a name without opening it for reading (O_PATH) makes none.
TEST(HashFilePosix, OpenerNeverOpensAFifoOrADevice) {
    TempTree tree;
    tree.Add("file", "content");
    ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
    struct stat null;
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    const bool devices = ::mknod(tree.Path("device").c_str(), S_IFCHR | 0666, null.st_rdev) == 0;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, tree.Root().c_str(), IN_OPEN), 0);
    for (const char* name : {"fifo", "device"}) {
        if (std::string(name) == "device" && !devices) continue;  // not root: no device can be made
        SCOPED_TRACE(name);
        int error = 0;
        const OwnedFile file = OpenFileForHashing(tree.Path(name), error);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(error, EINVAL);
    }
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "something was opened";
    // The watch sees a regular file's open.
    int error = 0;
    EXPECT_TRUE(OpenFileForHashing(tree.Path("file"), error).IsOpen());
    EXPECT_GT(::read(watch, events, sizeof events), 0);
    ::close(watch);
}

// The opener's error for path, as a user who is not root gets it: root reads
// any file, so as root it is asked in a child that has become nobody.
int OpenErrorWithoutRoot(const SysPath& path) {
    if (::geteuid() != 0) {
        int error = 0;
        const OwnedFile file = OpenFileForHashing(path, error);
        return error;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        int error = 0;
        const OwnedFile file = OpenFileForHashing(path, error);
        ::_exit(error);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(HashFilePosix, UnreadableFileGivesPermissionDenied) {
    TempTree tree;
    tree.Add("secret", "content");
    // The tree's folder must let nobody reach the file, so that only the file's own bits refuse.
    std::filesystem::permissions(tree.Dir(), std::filesystem::perms::all);
    ASSERT_EQ(::chmod(tree.Path("secret").c_str(), 0), 0);
    EXPECT_EQ(OpenErrorWithoutRoot(tree.Path("secret")), EACCES);
}

}  // namespace
