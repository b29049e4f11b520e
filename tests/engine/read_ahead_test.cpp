// Reading directories ahead of the walk changes nothing in the listing: the
// same bytes, stopped or not, and the same directories reported.
#include "listing_test_support.h"
#include "walk/find.h"
#include "walk/read_ahead.h"
#include "walk/read_request.h"
#include "platform/fs/directory_source.h"
#include "platform/text/name_encoding.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

namespace {

constexpr int kWorkerCounts[] = {1, 3, 7};

// A tree broader than the read-ahead's budget of directories: 8 x 8 x 10
// directories with a file in each, a directory of 3,000 files (many reads'
// worth) with subdirectories among them, empty directories, dot-files and a
// chain 40 levels deep.
TempTree MakeBroadTree() {
    TempTree tree;
    for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < 8; ++b) {
            for (int c = 0; c < 10; ++c) {
                const std::string dir = "d" + std::to_string(a) + "/e" + std::to_string(b) + "/f" + std::to_string(c);
                tree.Add(dir + "/file_" + std::to_string(c) + (c % 3 == 0 ? ".BAK" : ".txt"));
            }
        }
    }
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "many/entry_number_" + std::to_string(i);
        tree.Add(i % 250 == 0 ? name + "/inner/x.cpp" : name + ".dat");
    }
    tree.Add("empty1/");
    tree.Add(".hidden/.also");
    std::string chain = "deep";
    for (int level = 0; level < 40; ++level) chain += "/l" + std::to_string(level);
    tree.Add(chain + "/bottom.txt");
    return tree;
}

class ReadAheadListing : public ListingTest {
protected:
    std::string ListWith(int workers, const ListingFormat* form) {
        const SysPath output = scratch.Path("listing.out");
        outcome = CreateList(tree.Root(), output, form, false, ops, NameEncoding::kAnsi, WithWorkers(workers));
        return ReadFile(output);
    }

    TempTree tree = MakeBroadTree();
};

TEST_F(ReadAheadListing, WholeTreeIsTheSameByteForByte) {
    for (const ListingFormat* form : {kXmlFormat, kTextFormat}) {
        const std::string alone = ListWith(0, form);
        ASSERT_EQ(CheckListingShape(alone, form), "");
        ASSERT_EQ(outcome, ListingOutcome::kDone);
        for (const int workers : kWorkerCounts) {
            EXPECT_EQ(ListWith(workers, form), alone) << workers << " workers, form " << form;
            EXPECT_EQ(outcome, ListingOutcome::kDone);
        }
    }
}

// A stop ends the workers wherever they are; what was written up to it is
// what the walk alone writes when stopped at the same entry.
TEST_F(ReadAheadListing, StopAtAnyEntryGivesTheSameBytes) {
    for (const int stopAt : {1, 2, 9, 60, 700, 1500, 2900, 3800}) {
        ops.onPump = [this, stopAt](const AnsiString&) {
            if (ops.pumps == stopAt) StopRequested = true;
        };
        ops.pumps = 0;
        const std::string alone = ListWith(0, kXmlFormat);
        ASSERT_EQ(outcome, ListingOutcome::kStopped) << stopAt;
        for (const int workers : kWorkerCounts) {
            ops.pumps = 0;
            EXPECT_EQ(ListWith(workers, kXmlFormat), alone) << workers << " workers, stopped at " << stopAt;
            EXPECT_EQ(outcome, ListingOutcome::kStopped);
        }
    }
}

// Holds the walk before each directory until the workers have read it, for
// as long as the guard lives.
class HeldClaims {
public:
    HeldClaims() { ReadAhead::HoldClaimsUntilRunForTesting(true); }
    ~HeldClaims() { ReadAhead::HoldClaimsUntilRunForTesting(false); }
    HeldClaims(const HeldClaims&) = delete;
    HeldClaims& operator=(const HeldClaims&) = delete;
};

// Workers must really read: on a wide tree of small directories, every
// directory the walk submits comes to it read by a worker; without workers
// none does. The walk is held before each directory until a worker has read
// it, so the count does not hang on how the machine shares its time: the
// walk reads only the root and the first subdirectory it enters, which it
// keeps for itself (it would wait for a worker as long as it takes to read
// it), and the 300 requests are within read-ahead's budget of 512.
//
// The walk keeps the first subdirectory of each batch it reads for itself,
// so the root must come in one batch, on every system: Windows reads a
// batch entry by entry up to its bytes, where POSIX takes all a system read
// gives. Its entries ("." and ".." too) and names must stay within them.
constexpr int kWideDirectories = 300;
constexpr std::size_t kWideNameBytes = 6;  // "dir299"
static_assert((kWideDirectories + 2) * (sizeof(BatchEntry) + kWideNameBytes) < enumeration::kBatchBytes,
              "the wide tree's root no longer fits in one batch: make it narrower");

TEST_F(ReadAheadListing, WorkersReadEveryDirectorySubmittedOfAWideTree) {
    TempTree wide;
    for (int i = 0; i < kWideDirectories; ++i) wide.Add("dir" + std::to_string(i) + "/file.txt");
    const SysPath output = scratch.Path("listing.out");
    const HeldClaims held;
    std::string alone;
    const auto all = static_cast<std::size_t>(kWideDirectories);
    for (const int workers : {0, 1, 3, 7}) {
        WalkStatistics statistics;
        ASSERT_EQ(CreateList(wide.Root(), output, kTextFormat, false, ops, NameEncoding::kAnsi, WithWorkers(workers, &statistics)),
                  ListingOutcome::kDone);
        if (workers == 0) {
            alone = ReadFile(output);
            EXPECT_EQ(statistics.directoriesReadAhead, 0u);
            EXPECT_EQ(statistics.directoriesOpened, all + 1);
        } else {
            EXPECT_EQ(ReadFile(output), alone) << workers << " workers";
            EXPECT_EQ(statistics.directoriesReadAhead, all - 1) << workers << " workers";
            EXPECT_EQ(statistics.directoriesOpened, 2u) << workers << " workers";
        }
    }
}

using ReadAheadErrors = ListingTest;

// A directory deleted while the walk is under way is listed as it was read:
// whole when a worker read it first, empty when it was deleted before it was
// read, and reported, as by the walk alone, when it was gone before it could
// be opened.
TEST_F(ReadAheadErrors, DirectoryThatVanishesIsListedAsItWasRead) {
    for (const int workers : kWorkerCounts) {
        TempTree tree = MakeTree({"a/1.txt", "b/2.txt", "c/3.txt", "d/4.txt"});
        std::vector<std::string> names = {"a", "b", "c", "d"};
        std::string last = names[0];
        for (const std::string& name : names) {
            if (FirstInEnumerationOrder(tree.Root(), last, name) == last) last = name;
        }
        const SysPath output = scratch.Path("listing.out");
        ops.unreadable.clear();
        CreateList(tree.Root(), output, kTextFormat, false, ops, NameEncoding::kAnsi, WithWorkers(workers));
        const std::string intact = ReadFile(output);

        // The same run deleting the last directory at the first entry, by
        // the walk alone and with read-ahead.
        const auto removeLast = [&](const AnsiString&) {
            // Windows refuses to delete a directory a worker is reading;
            // then it is simply listed as read.
            std::error_code refused;
            if (ops.pumps == 1) std::filesystem::remove_all(tree.Path(last), refused);
        };
        ops.onPump = removeLast;
        ops.pumps = 0;
        ops.unreadable.clear();
        CreateList(tree.Root(), output, kTextFormat, false, ops, NameEncoding::kAnsi, WithWorkers(0));
        const std::string alone = ReadFile(output);
        ASSERT_EQ(ops.unreadable.size(), 1u);
        std::filesystem::remove_all(tree.Path(last));
        tree.Add(last + "/" + std::to_string(last[0] - 'a' + 1) + ".txt");

        ops.pumps = 0;
        ops.unreadable.clear();
        CreateList(tree.Root(), output, kTextFormat, false, ops, NameEncoding::kAnsi, WithWorkers(workers));
        const std::string ahead = ReadFile(output);
        // Deleted before a worker came to it, it is reported and listed
        // empty; deleted after it was opened, it reads as empty; deleted
        // between a worker's reads of it (the system then says it is gone),
        // it holds what was read and is reported, as any directory whose
        // read fails part way.
        if (ops.unreadable.empty()) EXPECT_TRUE(ahead == intact || ahead == alone) << workers << " workers\n" << ahead;
        else EXPECT_TRUE(ahead == alone || ahead == intact) << workers << " workers\n" << ahead;
        ops.onPump = nullptr;
    }
}


}  // namespace
