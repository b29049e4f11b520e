// Reading files' content for their digests in a run: a file that changes
// while it is read gets none and is reported, and a stop ends the reading of
// a file at once. A hook after each read changes the file, or stops, at an
// exact point of the reading.
#include "listing_test_support.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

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

    // The text listing of tree with SHA-256 asked for, the hook after each read.
    std::string ListHashing(const TempTree& tree, std::function<void(std::uint64_t)> afterRead,
                            bool followLinks = true) {
        hooks.afterContentRead = std::move(afterRead);
        WalkOptions options;
        options.followLinks = followLinks;
        options.sortByName = true;
        options.sha256 = true;
        options.hooks = &hooks;
        const SysPath output = scratch.Path("listing.out");
        outcome = CreateList(tree.Root(), output, kTextFormat, false, ops, NameEncoding::kAnsi, options);
        return ReadFile(output);
    }

    WalkHooks hooks;
};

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
    });
    const std::string label = tree.Label().str();
    EXPECT_EQ(listing, TextHead(label) + WithComment(TextFile(2, "a.txt"), " // sha256 " + kHelloSha256) +
                           TextFile(2, "b.big") + TextTail(label));
    EXPECT_EQ(outcome, ListingOutcome::kStopped);
    EXPECT_EQ(readsAfterTheStop, 0);
    EXPECT_LT(readOfBig, std::uint64_t{8} << 20);
    EXPECT_TRUE(ops.unreadable.empty());
}

#ifndef _WIN32
// Links not followed: a file swapped for a link after its name was read (and
// before it is opened) is not read through the link.
TEST_F(ContentDigestsRun, LinkPutInAFilesPlaceIsNotRead) {
    TempTree tree;
    tree.Add("a.txt", "hello\n");
    tree.Add("b.txt", "bee");
    tree.Add("secret", "not to be read");
    const SysPath b = tree.Path("b.txt");
    const SysPath target = tree.Path("secret");
    const std::string listing = ListHashing(tree, [&](std::uint64_t) {
        if (std::filesystem::is_symlink(b)) return;
        std::filesystem::remove(b);
        std::filesystem::create_symlink(target, b);
    }, false);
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
