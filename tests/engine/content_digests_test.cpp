// Reading files' content for their digests in a run: workers read while the
// walk goes on and the listing keeps its order, with a bounded number of
// files in flight; a file that changes while it is read gets no digest and is
// reported; a stop ends the reading at once. Hooks on the reading threads and
// on the walk's act at exact points of the run.
#include "listing_test_support.h"
#include "engine/digest_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kHelloSha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

std::string WithComment(std::string line, const std::string& comment) {
    return line.insert(line.size() - 2, comment);
}

class ContentDigestsRun : public ListingTest {
protected:
    void TearDown() override {
        ContentStopRequested = false;
        ListingTest::TearDown();
    }

    // The text listing of tree with SHA-256 asked for, the hook after each
    // read, read by that many workers (0: as many as the run would take).
    std::string ListHashing(const TempTree& tree, std::function<void(std::uint64_t)> afterRead,
                            bool followLinks = true, int workers = 0, int readAhead = 0) {
        hooks.afterContentRead = std::move(afterRead);
        WalkOptions options;
        options.followLinks = followLinks;
        options.sortByName = true;
        options.sha256 = true;
        options.hashingWorkers = workers;
        options.readAheadWorkers = readAhead;
        statistics = WalkStatistics();
        options.statistics = &statistics;
        options.hooks = &hooks;
        const SysPath output = scratch.Path("listing.out");
        outcome = CreateList(tree.Root(), output, kTextFormat, false, ops, NameEncoding::kAnsi, options);
        return ReadFile(output);
    }

    WalkHooks hooks;
    WalkStatistics statistics;
};

// A tree of files of many sizes (empty, within one read, across reads) in
// nested folders, for runs whose listings are compared whole.
void AddFilesOfManySizes(TempTree& tree, int count) {
    const std::size_t sizes[] = {0, 1, 6, 4095, (std::size_t{1} << 20) + 7, 100000};
    for (int i = 0; i < count; ++i) {
        const std::string folder = i % 3 == 0 ? "" : i % 3 == 1 ? "d1/" : "d1/d2/";
        std::string name = std::to_string(1000 + i);
        tree.Add(folder + name + ".bin", std::string(sizes[i % 6], static_cast<char>('a' + i % 26)));
    }
}

std::vector<std::string> LinesOf(const std::string& listing) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < listing.size()) {
        std::size_t end = listing.find("\r\n", start);
        end = end == std::string::npos ? listing.size() : end + 2;
        lines.push_back(listing.substr(start, end - start));
        start = end;
    }
    return lines;
}

TEST_F(ContentDigestsRun, FileThatGrowsWhileReadGetsNoDigestAndIsReported) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    // Larger than one read, so it grows between two of its own reads.
    tree.Add("grows.txt", std::string((std::size_t{3} << 20) / 2, 'x'));
    const SysPath grows = tree.Path("grows.txt");
    // Every read of any file makes grows.txt one byte longer: a.txt is read
    // whole all the same, grows.txt grows while it is read.
    const std::string listing = ListHashing(tree, [&grows](std::uint64_t) {
        std::ofstream(grows, std::ios::binary | std::ios::app) << 'y';
    });
    const std::string label = tree.Label().str();
    EXPECT_EQ(listing, TextHead(label) + WithComment(TextFile(2, "a.txt"), " // sha256 " + kHelloSha256) +
                           TextFile(2, "grows.txt") + TextTail(label));
    EXPECT_EQ(outcome, ListingOutcome::kIncomplete);
    ASSERT_EQ(ops.unreadable.size(), 1u);
    const Problem& problem = ops.unreadable[0];
    EXPECT_EQ(problem.kind, ProblemKind::kChangedWhileRead);
    EXPECT_EQ(problem.path.str(), label + PathDelim + "grows.txt");
    EXPECT_EQ(WordProblem(problem.kind, {problem.path.str(), "", ProblemReason(problem, NameEncoding::kUtf8)},
                          ProblemPhrasing::kSentence),
              "\"" + label + PathDelim + "grows.txt\" changed while it was read");
}

// The listing is the same whoever reads the files and however many read
// side by side, with and without directories read ahead.
TEST_F(ContentDigestsRun, SameListingWhateverTheNumberOfReaders) {
    TempTree tree;
    AddFilesOfManySizes(tree, 60);
    tree.Add("empty/");
    const std::string one = ListHashing(tree, nullptr, true, 1);
    ASSERT_EQ(outcome, ListingOutcome::kDone);
    EXPECT_NE(one.find(WithComment(TextFile(4, "1001.bin"), " // sha256 3e23e8160039594a33894f6564e1b1348bbd7a0088d42c4acb73eeaed59c009d")),
              std::string::npos) << one;
    for (const int workers : {2, 3, 8}) {
        for (const int readAhead : {0, 3}) {
            SCOPED_TRACE(std::to_string(workers) + " readers, " + std::to_string(readAhead) + " reading ahead");
            EXPECT_EQ(ListHashing(tree, nullptr, true, workers, readAhead), one);
            EXPECT_EQ(statistics.contentReaders, workers);
            EXPECT_EQ(outcome, ListingOutcome::kDone);
        }
    }
}

// While the first file's reading is held, the walk goes on only until every
// reader has its files in flight: then it waits (and says so), having opened
// one file more than it could hand over. Without the bound it would open
// every file of the tree.
TEST_F(ContentDigestsRun, FilesInFlightAreBounded) {
    TempTree tree;
    tree.Add("0000.first", std::string(1001, 'f'));
    for (int i = 0; i < 60; ++i) tree.Add(std::to_string(1000 + i) + ".bin", std::string(1000, 'x'));
    for (const int workers : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(workers) + " readers");
        std::mutex mutex;
        std::condition_variable released;
        bool release = false;
        int opened = 0;  // by the walk's thread
        int openedWhenItWaited = -1;
        hooks.beforeOpen = [&](const SysString&) { ++opened; };
        ops.onWaitingForContent = [&] {
            if (openedWhenItWaited >= 0) return;
            openedWhenItWaited = opened;
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
            released.notify_all();
        };
        const std::string listing = ListHashing(tree, [&](std::uint64_t bytesSoFar) {
            if (bytesSoFar != 1001) return;
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [&] { return release; });
        }, true, workers);
        EXPECT_EQ(outcome, ListingOutcome::kDone);
        EXPECT_EQ(openedWhenItWaited, workers * DigestPipeline::kFilesInFlightPerWorker + 1);
        EXPECT_EQ(opened, 61);
        EXPECT_EQ(LinesOf(listing).size(), 63u);
    }
}

// On a spinning disk files are read one at a time, in the listing's order,
// and hashed side by side, unless the run says how many read side by side;
// elsewhere one reader a processor.
TEST_F(ContentDigestsRun, OneReaderOnASpinningDiskUnlessTold) {
    TempTree tree;
    AddFilesOfManySizes(tree, 6);
    const std::string expected = ListHashing(tree, nullptr, true, 1);
    const struct {
        bool rotational;
        int workers;
        int expectedReaders;
    } cases[] = {
        {true, 0, 1},
        {false, 0, DefaultHashingWorkers()},
        {true, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rotational ? "spinning, " : "solid, ") + std::to_string(c.workers) + " asked");
        int asked = 0;
        hooks.rotationalDevice = [&](NativeFile) {
            ++asked;
            return c.rotational;
        };
        EXPECT_EQ(ListHashing(tree, nullptr, true, c.workers), expected);
        EXPECT_EQ(statistics.contentReaders, c.expectedReaders);
        EXPECT_EQ(asked, c.workers == 0 ? 1 : 0);
    }
}

// Taking turns, no reading of a file of several reads starts before the one
// before it in the listing has ended, while a file that one read takes whole
// waits for no turn: with the first large file's first read held until
// every reading thread waits for a turn (or, were there no turns, reads on),
// a small file after it has been read, and no read of another large file
// comes between a large file's reads.
TEST_F(ContentDigestsRun, TurnsToReadKeepTheReadsOfEachLargeFileTogether) {
    const int workers = DefaultHashingWorkers();
    if (workers < 2) GTEST_SKIP() << "one processor: no reading thread takes turns with another";
    TempTree tree;
    constexpr std::size_t kLarge = (std::size_t{3} << 20) + 7;
    constexpr std::size_t kSmall = 5;
    const int large = 3 * workers;
    for (int i = 0; i < large; ++i) {
        tree.Add("f" + std::to_string(100 + 2 * i), std::string(kLarge, static_cast<char>('a' + i % 26)));
        tree.Add("f" + std::to_string(101 + 2 * i), "small");
    }
    const std::string expected = ListHashing(tree, nullptr, true, 1);
    std::mutex mutex;
    std::condition_variable changed;
    int waitingForTurn = 0;
    std::vector<std::uint64_t> reads;
    int largeReadsSeen = 0;
    std::ptrdiff_t smallReadsWhenReleased = -1;
    hooks.rotationalDevice = [](NativeFile) { return true; };
    hooks.beforeReadTurn = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++waitingForTurn;
        changed.notify_all();
    };
    const std::string listing = ListHashing(tree, [&](std::uint64_t bytesSoFar) {
        std::unique_lock<std::mutex> lock(mutex);
        reads.push_back(bytesSoFar);
        changed.notify_all();
        if (bytesSoFar == kSmall || ++largeReadsSeen > 1) return;
        changed.wait(lock, [&] { return waitingForTurn >= workers || largeReadsSeen > 1; });
        smallReadsWhenReleased = std::count(reads.begin(), reads.end(), kSmall);
    });
    EXPECT_EQ(listing, expected);
    EXPECT_EQ(statistics.contentReaders, 1);
    // Every other thread had read a small file before it waited for a turn.
    EXPECT_GE(smallReadsWhenReleased, 1);
    std::vector<std::uint64_t> largeReads;
    std::copy_if(reads.begin(), reads.end(), std::back_inserter(largeReads), [](std::uint64_t r) { return r != kSmall; });
    std::vector<std::uint64_t> inTurns;
    for (int i = 0; i < large; ++i)
        inTurns.insert(inTurns.end(), {std::uint64_t{1} << 20, std::uint64_t{2} << 20, std::uint64_t{3} << 20, kLarge});
    EXPECT_EQ(largeReads, inTurns);
    EXPECT_EQ(reads.size(), largeReads.size() + static_cast<std::size_t>(large));
}

// Stops at many points of the reading (after the Nth read of any file, from a
// reading thread; or at the Nth entry, as Ctrl-C does through the pump), with
// one reader and several: the listing is whole in its structure, says it was
// stopped, and every file it lists is as in the full listing, with its
// digest or, where the stop cut its reading short, without one.
TEST_F(ContentDigestsRun, StopAnywhereLeavesAWellFormedListingOfWhatWasRead) {
    TempTree tree;
    AddFilesOfManySizes(tree, 30);
    const std::vector<std::string> full = LinesOf(ListHashing(tree, nullptr, true, 1));
    ASSERT_EQ(outcome, ListingOutcome::kDone);
    for (const bool fromReader : {true, false}) {
        for (const int point : {1, 2, 5, 13, 29}) {
            for (const int workers : {1, 2, 4, 8}) {
                SCOPED_TRACE(std::string(fromReader ? "read " : "entry ") + std::to_string(point) + ", " +
                             std::to_string(workers) + " readers");
                std::atomic<int> reads{0};
                int entries = 0;
                ops.onPump = [&](const AnsiString&) {
                    if (!fromReader && ++entries == point) StopRequested = ContentStopRequested = true;
                };
                const std::vector<std::string> lines = LinesOf(ListHashing(tree, [&](std::uint64_t) {
                    if (fromReader && ++reads == point) ContentStopRequested = true;
                }, true, workers));
                ops.onPump = nullptr;
                ContentStopRequested = false;
                EXPECT_TRUE(ops.unreadable.empty());
                // A stop from a reader reaches the others at their next
                // read: readers that have theirs under way may finish every
                // file left, and the listing is then whole. One reader, or
                // a stop through the pump, always stops the run.
                if (fromReader && workers > 1 && outcome == ListingOutcome::kDone) {
                    EXPECT_EQ(lines, full);
                    continue;
                }
                EXPECT_EQ(outcome, ListingOutcome::kStopped);
                // The run counts the files it lists, not those a stop left out.
                std::size_t fileLines = 0;
                for (const std::string& line : lines)
                    if (line.find(W("файл \"")) != std::string::npos) ++fileLines;
                EXPECT_EQ(statistics.filesListed, fileLines);
                // Each line is the full listing's next one, or that line
                // without its digest; every folder opened is closed.
                int open = 0;
                for (const std::string& line : lines) {
                    if (line.find(W("Директория \"")) != std::string::npos) ++open;
                    if (line.find(W("} // директория \"")) != std::string::npos) --open;
                }
                EXPECT_EQ(open, -1);  // the root's closing line has no opening one of its kind
                std::size_t at = 0;
                int withoutDigest = 0;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const std::string& line = lines[i];
                    if (i + 1 == lines.size()) {
                        EXPECT_EQ(line, full.back());
                        break;
                    }
                    while (at < full.size() && full[at] != line) {
                        const std::size_t comment = full[at].find(" // sha256 ");
                        if (comment != std::string::npos && full[at].substr(0, comment) + "\r\n" == line) {
                            ++withoutDigest;
                            break;
                        }
                        ++at;
                    }
                    ASSERT_LT(at, full.size()) << "not in the full listing: " << line;
                    ++at;
                }
                if (fromReader) {
                    EXPECT_LE(withoutDigest, workers);
                }
            }
        }
    }
}

// The stop comes after the first read of a file many reads long: the reading
// ends there, the file keeps its line without a digest, nothing after it is
// listed, and nothing is reported.
TEST_F(ContentDigestsRun, StopEndsTheReadingOfAFileAtOnce) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    tree.Add("b.big", std::string(std::size_t{8} << 20, 'x'));
    tree.Add("c.txt", "after");
    std::uint64_t readOfBig = 0;
    int readsAfterTheStop = 0;
    const std::string listing = ListHashing(tree, [&](std::uint64_t bytesSoFar) {
        if (ContentStopRequested) ++readsAfterTheStop;
        if (bytesSoFar > 6) {
            readOfBig = bytesSoFar;
            ContentStopRequested = true;
        }
    }, true, 1);
    const std::string label = tree.Label().str();
    EXPECT_EQ(listing, TextHead(label) + WithComment(TextFile(2, "a.txt"), " // sha256 " + kHelloSha256) +
                           TextFile(2, "b.big") + TextTail(label));
    EXPECT_EQ(outcome, ListingOutcome::kStopped);
    EXPECT_EQ(readsAfterTheStop, 0);
    EXPECT_LT(readOfBig, std::uint64_t{8} << 20);
    EXPECT_TRUE(ops.unreadable.empty());
}

// A file replaced by a directory between reading its name and opening it
// keeps its line, without a digest, and is reported; nothing else changes.
TEST_F(ContentDigestsRun, FileReplacedByADirectoryIsReportedAndNotRead) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    tree.Add("b.txt", "bee");
    const SysPath b = tree.Path("b.txt");
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(std::to_string(workers) + " readers");
        hooks.beforeOpen = [&](const SysString& name) {
            if (name != SysString(b.filename().native())) return;
            std::filesystem::remove(b);
            std::filesystem::create_directory(b);
        };
        const std::string listing = ListHashing(tree, nullptr, true, workers);
        const std::string label = tree.Label().str();
        EXPECT_EQ(listing, TextHead(label) + WithComment(TextFile(2, "a.txt"), " // sha256 " + kHelloSha256) +
                               TextFile(2, "b.txt") + TextTail(label));
        EXPECT_EQ(outcome, ListingOutcome::kIncomplete);
        ASSERT_EQ(ops.unreadable.size(), 1u);
        EXPECT_EQ(ops.unreadable[0].kind, ProblemKind::kUnreadableContent);
        EXPECT_EQ(ops.unreadable[0].path.str(), label + PathDelim + "b.txt");
        EXPECT_NE(ops.unreadable[0].error.systemCode, 0);
        ops.unreadable.clear();
        std::filesystem::remove(b);
        tree.Add("b.txt", "bee");
    }
}

#ifndef _WIN32
// Links not followed: a file swapped for a link after its name was read (and
// right before it is opened) is not read through the link.
TEST_F(ContentDigestsRun, LinkPutInAFilesPlaceIsNotRead) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    tree.Add("b.txt", "bee");
    tree.Add("secret", "not to be read");
    const SysPath b = tree.Path("b.txt");
    const SysPath target = tree.Path("secret");
    hooks.beforeOpen = [&](const SysString& name) {
        if (name != "b.txt") return;
        std::filesystem::remove(b);
        std::filesystem::create_symlink(target, b);
    };
    const std::string listing = ListHashing(tree, nullptr, false);
    const std::string label = tree.Label().str();
    EXPECT_NE(listing.find(WithComment(TextFile(2, "a.txt"), " // sha256 " + kHelloSha256)), std::string::npos)
        << listing;
    EXPECT_NE(listing.find(TextFile(2, "b.txt")), std::string::npos) << listing;
    EXPECT_EQ(outcome, ListingOutcome::kIncomplete);
    ASSERT_EQ(ops.unreadable.size(), 1u);
    EXPECT_EQ(ops.unreadable[0].kind, ProblemKind::kUnreadableContent);
    EXPECT_EQ(ops.unreadable[0].path.str(), label + "/b.txt");
    EXPECT_EQ(ops.unreadable[0].error.systemCode, ELOOP);
}
#endif

}  // namespace
