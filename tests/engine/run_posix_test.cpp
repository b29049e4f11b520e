// The run where only POSIX can show it: a full disk (/dev/full) and a
// descriptor limit the process cannot raise.
#include "listing_test_support.h"
#include "tests/support/descriptors_posix.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using PosixRun = ListingTest;

// Descriptors the listing's file takes: its folder, the new file and the
// stream's own copy of it.
constexpr int kListingFileDescriptors = 3;

// A child process with a low descriptor limit (soft and hard, so it cannot be
// raised) lists a tree far deeper than that limit. Every level also holds a
// side directory with a file, so on the way back up the walk needs levels
// whose descriptors were given up; the listing must equal the one made with
// descriptors to spare, with read-ahead workers competing for descriptors or
// without.
TEST_F(PosixRun, TreeDeeperThanTheDescriptorLimitIsListedInFull) {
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

    const std::string unlimited = List(tree.Root(), kTextFormat);
    ASSERT_EQ(outcome, ListingOutcome::kDone);
    for (const int workers : {0, 7}) {
        const SysPath output = scratch.Path("limited.txt");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit low{32, 32};
            if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(2);
            RecordingOps quiet;
            const ListingOutcome limited =
                CreateList(tree.Root(), output, kTextFormat, false, quiet, NameEncoding::kAnsi, WithWorkers(workers));
            _exit(limited == ListingOutcome::kDone && quiet.unreadable.empty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ", " << workers << " workers";
        EXPECT_EQ(ReadFile(output), unlimited) << workers << " workers";
    }
    // Every level and every side directory's file is there.
    std::size_t files = 0;
    for (std::size_t at = unlimited.find("f.txt"); at != std::string::npos; at = unlimited.find("f.txt", at + 1))
        ++files;
    EXPECT_EQ(files, static_cast<std::size_t>(kLevels));
    // std::filesystem's removal opens one descriptor a level too; rm copes.
    EXPECT_EQ(std::system(("rm -rf '" + tree.Dir().string() + "/d'").c_str()), 0);
}

TEST_F(PosixRun, FullDiskIsReportedAsAnError) {
    TempTree tree = MakeTree({"a.txt"});
    try {
        CreateList(tree.Root(), SysPath("/dev/full"), kXmlFormat, false, ops);
        FAIL() << "a write to a full disk was reported as success";
    } catch (const ListingError& error) {
        EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
    }
    EXPECT_EQ(ops.calls, (std::vector<std::string>{"show", "disable", "enable", "close"}));
}

TEST_F(PosixRun, FullDiskEndsTheWalkAtTheFirstFailedWrite) {
    // Far more listing than one stream buffer holds.
    TempTree tree;
    for (int i = 0; i < 4000; ++i) tree.Add("d/file-with-a-fairly-long-name-" + std::to_string(i) + ".txt");
    EXPECT_THROW(CreateList(tree.Root(), SysPath("/dev/full"), kXmlFormat, false, ops), ListingError);
    EXPECT_LT(ops.pumps, 4000);
}

// With only a few descriptors to spare, read-ahead gives back the ones it
// holds when the walk has none left to free: the listing is whole and the
// same as the walk's alone.
TEST_F(PosixRun, FewDescriptorsLeftStillListTheWholeTreeWithReadAhead) {
    // Many directories with subdirectories of their own: each must give its
    // descriptor back once listed, or the ones listed use them all up.
    TempTree tree;
    for (int a = 0; a < 40; ++a)
        for (int b = 0; b < 3; ++b) tree.Add("a" + std::to_string(a) + "/b" + std::to_string(b) + "/c/f.txt");
    const std::string unlimited = List(tree.Root(), kXmlFormat);
    ASSERT_EQ(outcome, ListingOutcome::kDone);
    // Who runs short first depends on the workers' timing: each limit is
    // tried several times. The walk is left `spare` descriptors beside the
    // listing's file: two, a directory and one of its subdirectories open at
    // once, is the least a walk that opens directories relative to their
    // parents can do with.
    for (const int spare : {2, 2, 2, 3, 3, 3, 4, 4, 6, 6, 10, 10, 20, 30}) {
        const SysPath output = scratch.Path("limited.xml");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlim_t limit = LimitLeaving(kListingFileDescriptors + spare);
            const rlimit low{limit, limit};
            if (limit == 0 || setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(2);
            RecordingOps quiet;
            const ListingOutcome limited =
                CreateList(tree.Root(), output, kXmlFormat, false, quiet, NameEncoding::kAnsi, WithWorkers(7));
            // What went wrong, for the log of a failure.
            for (const Problem& unreadable : quiet.unreadable)
                std::fprintf(stderr, "unreadable: %s: %d\n", unreadable.path.c_str(), unreadable.error.systemCode);
            _exit(limited == ListingOutcome::kDone && quiet.unreadable.empty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ", " << spare << " to spare";
        EXPECT_EQ(ReadFile(output), unlimited) << spare << " to spare";
    }
}

// Read-ahead holds descriptors only for the directories ahead of the walk,
// within its budget: one the walk has listed gives its descriptor back, so a
// directory of many subdirectories does not end up holding one for each.
TEST_F(PosixRun, ListedDirectoriesGiveTheirDescriptorsBack) {
    TempTree tree;
    for (int a = 0; a < 1500; ++a) tree.Add("a" + std::to_string(a) + "/b/");
    std::size_t most = 0;
    ops.onPump = [&](const AnsiString&) {
        if (ops.pumps % 50 != 0) return;
        std::size_t open = 0;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)fd;
            ++open;
        }
        most = std::max(most, open);
    };
    const SysPath output = scratch.Path("listing.out");
    ASSERT_EQ(CreateList(tree.Root(), output, kTextFormat, false, ops, NameEncoding::kAnsi, WithWorkers(7)),
              ListingOutcome::kDone);
    // 512 directories read ahead at most, the walk's few, the test's own.
    EXPECT_LT(most, 600u);
}

// Links back up the tree: reported the same, listed the same.
TEST_F(PosixRun, LinksBackUpTheTreeAreReportedTheSameWithReadAhead) {
    TempTree tree = MakeTree({"a/sub/f.txt", "b/g.txt"});
    std::filesystem::create_directory_symlink("..", tree.Path("a/up"));
    std::filesystem::create_directory_symlink(tree.Dir(), tree.Path("a/sub/top"));
    const std::string alone = List(tree.Root(), kXmlFormat);
    const std::vector<Problem> reported = ops.unreadable;
    ASSERT_EQ(reported.size(), 2u);
    for (const int workers : {1, 3, 7}) {
        ops.unreadable.clear();
        const SysPath output = scratch.Path("listing.out");
        EXPECT_EQ(CreateList(tree.Root(), output, kXmlFormat, false, ops, NameEncoding::kAnsi, WithWorkers(workers)),
                  ListingOutcome::kIncomplete);
        EXPECT_EQ(ReadFile(output), alone) << workers << " workers";
        ASSERT_EQ(ops.unreadable.size(), reported.size());
        for (std::size_t i = 0; i < reported.size(); ++i) {
            EXPECT_EQ(ops.unreadable[i].path, reported[i].path);
            EXPECT_EQ(ops.unreadable[i].loopTarget, reported[i].loopTarget);
        }
    }
}

}  // namespace
