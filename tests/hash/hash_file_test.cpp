// Hashing real files through the system's reads: the digests the standard
// tools give, one read feeding both digests, files changed while they are
// read (changed by a hook between reads, so no timing decides it), stops,
// and failed reads.
#include "platform/fs/system_error.h"
#include "platform/hash/hash_file.h"
#include "reference_data.h"
#include "test_handles.h"
#include "../support/file_times.h"
#include "../support/temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

struct Digests {
    std::unique_ptr<Digest> sha256 = MakeDigest(DigestKind::Sha256);
    std::unique_ptr<Digest> xxh128 = MakeDigest(DigestKind::Xxh128);
    std::vector<Digest*> Both() const { return {sha256.get(), xxh128.get()}; }
};

OwnedFile Open(const SysPath& path) {
    int error = 0;
    OwnedFile file = OpenFileForHashing(path, error);
    EXPECT_TRUE(file.IsOpen()) << path.u8string() << ": " << SystemErrorText(error);
    EXPECT_EQ(error, 0);
    return file;
}

// Hashes the file at path; `reads` counts the reads that gave bytes.
HashResult Hash(const SysPath& path, const std::vector<Digest*>& digests, int& reads,
                std::function<void(std::uint64_t)> hook = nullptr, const std::atomic<bool>* stop = nullptr) {
    const OwnedFile file = Open(path);
    HashBuffer buffer;
    HashOptions options;
    options.stop = stop;
    options.afterRead = [&](std::uint64_t bytes) {
        ++reads;
        if (hook) hook(bytes);
    };
    return HashOpenFile(file.Get(), buffer, digests, options);
}

TEST(HashFile, RealFilesGiveTheToolsDigestsAndOneReadFeedsBoth) {
    TempTree tree;
    tree.Add("empty");
    tree.Add("large", LargeFileContent());
    std::size_t count = 0;
    const DigestVector& empty = ReferenceVectors(count)[0];
    struct Case {
        const char* file;
        std::uint64_t size;
        int reads;
        const char* sha256;
        const char* xxh128;
    } const cases[] = {
        {"empty", 0, 0, empty.sha256, empty.xxh128},
        // 1 MiB, 1 MiB, 1 MiB, 1 byte: large reads, and no more of them for two digests than for one.
        {"large", 3 * kMiB + 1, 4, LargeFileSha256, LargeFileXxh128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Digests digests;
        int reads = 0;
        const HashResult both = Hash(tree.Path(c.file), digests.Both(), reads);
        EXPECT_EQ(both.outcome, HashOutcome::Hashed);
        EXPECT_EQ(both.bytes, c.size);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(digests.sha256->Finish(), c.sha256);
        EXPECT_EQ(digests.xxh128->Finish(), c.xxh128);
        // Each alone, with the digests a worker reuses file after file.
        for (Digest* alone : digests.Both()) {
            int aloneReads = 0;
            EXPECT_EQ(Hash(tree.Path(c.file), {alone}, aloneReads).outcome, HashOutcome::Hashed);
            EXPECT_EQ(aloneReads, c.reads);
        }
        EXPECT_EQ(digests.sha256->Finish(), c.sha256);
        EXPECT_EQ(digests.xxh128->Finish(), c.xxh128);
    }
}

void Append(const SysPath& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
    ASSERT_TRUE(out.flush()) << path.u8string();
}

void OverwriteStart(const SysPath& path) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(0);
    out << 'X';
    ASSERT_TRUE(out.flush()) << path.u8string();
}

TEST(HashFile, FileChangedWhileReadGetsNoDigest) {
    // Each change is made by the hook after the first read, so it comes
    // between the state taken before and the one taken after, every time.
    struct Case {
        const char* name;
        std::string content;
        std::function<void(const SysPath&)> change;
    } const cases[] = {
        {"grows", LargeFileContent(), [](const SysPath& p) { Append(p, "more"); }},
        {"shrinks", LargeFileContent(), [](const SysPath& p) { std::filesystem::resize_file(p, 1000); }},
        // Same size; the last-write time set far from now, so no clock's
        // granularity can hide the write.
        {"rewritten in place", LargeFileContent(),
         [](const SysPath& p) {
             OverwriteStart(p);
             ASSERT_TRUE(SetModified(p, 1000000000));
         }},
        // One read reads it all: only the state after the last read can tell.
        {"time changes after its only read", "small", [](const SysPath& p) { ASSERT_TRUE(SetModified(p, 1000000000)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.Add("file", c.content);
        const SysPath path = tree.Path("file");
        Digests digests;
        int reads = 0;
        bool changed = false;
        const HashResult result = Hash(path, digests.Both(), reads, [&](std::uint64_t) {
            if (!changed) c.change(path);
            changed = true;
        });
        EXPECT_TRUE(changed);
        EXPECT_EQ(result.outcome, HashOutcome::Changed);
        // What was fed is forgotten: the digests are ready for the next file.
        EXPECT_EQ(digests.xxh128->Finish(), "99aa06d3014798d86001c324468d497f");
    }
}

TEST(HashFile, StopEndsHashingBeforeTheNextRead) {
    TempTree tree;
    tree.Add("large", LargeFileContent());
    Digests digests;
    {
        SCOPED_TRACE("stopped before the first read");
        const std::atomic<bool> stop{true};
        int reads = 0;
        const HashResult result = Hash(tree.Path("large"), digests.Both(), reads, nullptr, &stop);
        EXPECT_EQ(result.outcome, HashOutcome::Stopped);
        EXPECT_EQ(result.bytes, 0u);
        EXPECT_EQ(reads, 0);
    }
    {
        SCOPED_TRACE("stopped after the first read");
        std::atomic<bool> stop{false};
        int reads = 0;
        const HashResult result =
            Hash(tree.Path("large"), digests.Both(), reads, [&](std::uint64_t) { stop.store(true); }, &stop);
        EXPECT_EQ(result.outcome, HashOutcome::Stopped);
        EXPECT_EQ(result.bytes, kMiB);
        EXPECT_EQ(reads, 1);
    }
    EXPECT_EQ(digests.xxh128->Finish(), "99aa06d3014798d86001c324468d497f");
    // The digests go on to the next file as if nothing happened.
    int reads = 0;
    EXPECT_EQ(Hash(tree.Path("large"), digests.Both(), reads).outcome, HashOutcome::Hashed);
    EXPECT_EQ(digests.sha256->Finish(), LargeFileSha256);
}

// Counts the bytes fed to the digest it passes them on to.
class CountingDigest : public Digest {
public:
    explicit CountingDigest(Digest& inner) : inner_(inner) {}
    void Update(const unsigned char* bytes, std::size_t size) override {
        fed += size;
        inner_.Update(bytes, size);
    }
    std::string Finish() override { return inner_.Finish(); }
    void Reset() override { inner_.Reset(); }
    std::uint64_t fed = 0;

private:
    Digest& inner_;
};

// With several chunks the reading runs ahead of the hashing: the end of the
// reading is told once, on every outcome, while as many reads as there are
// chunks still wait to be hashed; the digests are the same.
TEST(HashFile, ChunksLetTheReadingEndBeforeTheHashing) {
    TempTree tree;
    tree.Add("large", LargeFileContent());
    const struct {
        std::size_t chunks;
        std::uint64_t fedWhenReadingEnded;  // of the four reads, 1 MiB, 1 MiB, 1 MiB, 1 byte
    } cases[] = {{1, 3 * kMiB}, {2, 2 * kMiB}, {4, 0}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chunks) + " chunks");
        Digests digests;
        CountingDigest counted(*digests.sha256);
        HashBuffer buffer(kMiB, c.chunks);
        int ended = 0;
        std::uint64_t fedWhenEnded = 0;
        std::atomic<bool> stop{false};
        HashOptions options;
        options.stop = &stop;
        options.readingEnded = [&] {
            ++ended;
            fedWhenEnded = counted.fed;
        };
        const auto hash = [&](const std::vector<Digest*>& fed) {
            const OwnedFile file = Open(tree.Path("large"));
            return HashOpenFile(file.Get(), buffer, fed, options).outcome;
        };
        EXPECT_EQ(hash({&counted, digests.xxh128.get()}), HashOutcome::Hashed);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(fedWhenEnded, c.fedWhenReadingEnded);
        EXPECT_EQ(counted.Finish(), LargeFileSha256);
        EXPECT_EQ(digests.xxh128->Finish(), LargeFileXxh128);
        // Stopped after the first read, and changed after it.
        options.afterRead = [&](std::uint64_t) { stop = true; };
        EXPECT_EQ(hash({&counted}), HashOutcome::Stopped);
        EXPECT_EQ(ended, 2);
        stop = false;
        options.afterRead = [&](std::uint64_t) { Append(tree.Path("large"), "more"); };
        EXPECT_EQ(hash({&counted}), HashOutcome::Changed);
        EXPECT_EQ(ended, 3);
        std::filesystem::resize_file(tree.Path("large"), 3 * kMiB + 1);
    }
}

TEST(HashFile, FailedReadGivesTheSystemsError) {
    TempTree tree;
    tree.Add("dir/");
    const OwnedFile dir = OpenDirectoryHandle(tree.Path("dir"));
    ASSERT_TRUE(dir.IsOpen());
    Digests digests;
    HashBuffer buffer;
    const HashResult result = HashOpenFile(dir.Get(), buffer, digests.Both());
    EXPECT_EQ(result.outcome, HashOutcome::ReadFailed);
    EXPECT_NE(result.error, 0);
    EXPECT_FALSE(SystemErrorText(result.error).empty());
}

TEST(HashFile, OpeningRefusesWhatIsNoFileWithTheSystemsError) {
    TempTree tree;
    tree.Add("dir/");
    for (const char* name : {"missing", "dir"}) {
        SCOPED_TRACE(name);
        int error = 0;
        const OwnedFile file = OpenFileForHashing(tree.Path(name), error);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_NE(error, 0);
        EXPECT_FALSE(SystemErrorText(error).empty());
    }
}

}  // namespace
