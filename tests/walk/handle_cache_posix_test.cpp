// The handle cache where the system has fewer descriptors than it supposed:
// a child process with an exact number left.
#include "walk/handle_cache.h"
#include "tests/support/descriptors_posix.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

using namespace enumeration;

class Level final : public CachedLevel {
private:
    void BeforeGiveUp() override {}
};

DirectoryAddress AddressOf(const TempTree& tree, const char* relative) {
    DirectoryAddress address;
    address.path = RootPath(tree.Path(relative));
    return address;
}

// Runs body in a child left `free` descriptors; its exit status.
template <class Body>
int InChildWith(int free, Body body) {
    const pid_t child = fork();
    if (child == 0) {
        const rlim_t limit = LimitLeaving(free);
        const rlimit low{limit, limit};
        if (limit == 0 || setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(100);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The system refuses before the cache's estimate is reached: an unpinned
// level gives its handle up and the open is tried again; with every level
// pinned and no request left to drop, the system's refusal is the answer.
TEST(HandleCachePosix, SystemsRefusalFreesWhatCanBeFreedAndOnlyThenFails) {
    TempTree tree = MakeTree({"a/", "b/", "c/", "d/"});
    const int status = InChildWith(2, [&] {
        HandleCache cache(100);
        int freeCalls = 0;
        const auto freeRequests = [&] { return ++freeCalls == 1; };  // some requests the first time
        FileIdentity id;
        bool identified = false;
        std::vector<Level> levels(2);
        const char* const names[] = {"a", "b"};
        for (std::size_t i = 0; i < levels.size(); ++i) {
            if (cache.Open(AddressOf(tree, names[i]), ReadOptions(), levels[i].handle, id, identified, freeRequests) != 0)
                return 1;
            cache.Enter(levels[i]);
        }
        levels[1].Pin();
        CountedDirectory c;
        if (cache.Open(AddressOf(tree, "c"), ReadOptions(), c, id, identified, freeRequests) != 0) return 2;
        if (levels[0].handle || !levels[1].handle || freeCalls != 0) return 3;
        // Every handle held is pinned or in use: the requests are dropped
        // (once there are some, then none), and then it fails.
        CountedDirectory d;
        if (cache.Open(AddressOf(tree, "d"), ReadOptions(), d, id, identified, freeRequests) != EMFILE) return 4;
        if (freeCalls < 2 || cache.Count() != 2) return 5;
        cache.Leave();
        cache.Leave();
        return 0;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
