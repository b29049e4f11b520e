// The walk's handle cache on its own, with real directories: the count
// follows the handles whoever holds them, and the least recently used level
// that is not pinned gives its handle up.
#include "walk/handle_cache.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace enumeration;

// A level that notes when it is made to give its handle up.
class Level final : public CachedLevel {
public:
    int givenUp = 0;

private:
    void BeforeGiveUp() override { ++givenUp; }
};

DirectoryAddress AddressOf(const TempTree& tree, const std::string& relative) {
    DirectoryAddress address;
    address.path = RootPath(tree.Path(relative));
    return address;
}

int OpenIn(HandleCache& cache, const DirectoryAddress& address, CountedDirectory& out, int& freeCalls,
           bool freeable = false) {
    FileIdentity id;
    bool identified = false;
    return cache.Open(address, ReadOptions(), out, id, identified, [&] {
        ++freeCalls;
        return freeable && freeCalls == 1;
    });
}

TEST(HandleCache, CountsEveryHandleAndReservationWhoeverHoldsIt) {
    TempTree tree = MakeTree({"a/", "b/"});
    HandleCache cache(100);
    int freeCalls = 0;
    {
        CountedDirectory a;
        ASSERT_EQ(OpenIn(cache, AddressOf(tree, "a"), a, freeCalls), 0);
        EXPECT_EQ(cache.Count(), 1u);
        CountedDirectory moved = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_EQ(cache.Count(), 1u);

        // A worker's open, adopted under the reservation made for it.
        Reservation reservation = cache.Reserve();
        EXPECT_EQ(cache.Count(), 2u);
        SysDirectoryPtr opened;
        FileIdentity id;
        bool identified = false;
        ASSERT_EQ(OpenDirectory(AddressOf(tree, "b"), ReadOptions(), opened, id, identified), 0);
        CountedDirectory b;
        cache.Adopt(reservation, std::move(opened), b);
        reservation.Release();
        EXPECT_TRUE(b);
        EXPECT_EQ(cache.Count(), 2u);

        // One the worker could not open is given back with its reservation.
        Reservation unused = cache.Reserve();
        CountedDirectory none;
        cache.Adopt(unused, SysDirectoryPtr(), none);
        unused.Release();
        EXPECT_EQ(cache.Count(), 2u);

        moved.Close();
        EXPECT_EQ(cache.Count(), 1u);
    }
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(freeCalls, 0);
}

TEST(HandleCache, AtTheLimitTheShallowestUnpinnedLevelGivesItsHandleUp) {
    TempTree tree = MakeTree({"a/", "b/", "c/", "d/", "e/"});
    HandleCache cache(3);
    int freeCalls = 0;
    std::vector<Level> levels(3);
    const char* const names[] = {"a", "b", "c"};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        ASSERT_EQ(OpenIn(cache, AddressOf(tree, names[i]), levels[i].handle, freeCalls), 0);
        cache.Enter(levels[i]);
    }
    levels[0].Pin();  // as the directory being listed, or one requests open relative to
    CountedDirectory d;
    ASSERT_EQ(OpenIn(cache, AddressOf(tree, "d"), d, freeCalls), 0);
    EXPECT_EQ(levels[0].givenUp, 0);
    EXPECT_TRUE(levels[0].handle);
    EXPECT_EQ(levels[1].givenUp, 1);
    EXPECT_FALSE(levels[1].handle);
    EXPECT_TRUE(levels[2].handle);
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(freeCalls, 0);

    // Nothing to give up: the requests are asked to go, and the limit being
    // the cache's own estimate, the open is still tried.
    levels[2].Pin();
    CountedDirectory e;
    ASSERT_EQ(OpenIn(cache, AddressOf(tree, "e"), e, freeCalls), 0);
    EXPECT_EQ(freeCalls, 1);
    EXPECT_EQ(levels[0].givenUp + levels[1].givenUp + levels[2].givenUp, 1);
    EXPECT_EQ(cache.Count(), 4u);
    for (std::size_t i = levels.size(); i-- > 0;) cache.Leave();
}

}  // namespace
