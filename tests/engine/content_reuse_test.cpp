// An earlier listing's digests as --reuse looks them up: found by directory
// and name with the whole stamp, the digests given back as the listing wrote
// them, and a listing that names one path twice (a directory and then a
// file of the same name) still finds the file.
#include "engine/content_reuse.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kSha = "00112233445566778899aabbccddeeff0123456789abcdeffedcba9876543210";
const std::string kXxh = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// A file's line with its stamp: size 5, the time given, volume 7, file id.
std::string FileLine(const std::string& name, std::uint64_t fileId, const std::string& digests) {
    return "{\"type\": \"file\", \"name\": \"" + name + "\", \"size\": 5" + digests +
           ", \"modified_ns\": 1700000000000000000, \"volume\": 7, \"file_id\": " + std::to_string(fileId) +
           ", \"hashed_at\": 1700000100}";
}

FileStamp StampOf(std::uint64_t fileId) {
    FileStamp stamp;
    stamp.size = 5;
    stamp.modifiedNs = 1700000000000000000;
    stamp.volume = 7;
    stamp.file = fileId;
    return stamp;
}

ContentReuse Loaded(const std::string& contents) {
    const File in = TextFile("{\"directory\": \"/t\", \"contents\": [\n" + contents +
                             "],\n\"report\": {\"directories\": 2, \"files\": 3, \"complete\": true}}\n");
    ContentReuse reuse;
    reuse.Load(in.get());
    return reuse;
}

TEST(ContentReuseLookup, DigestsComeBackAsListedForTheWholeStampOnly) {
    const ContentReuse reuse = Loaded(
        FileLine("both", 1, ", \"sha256\": \"" + kSha + "\", \"xxh128\": \"" + kXxh + "\"") + ",\n" +
        "{\"type\": \"directory\", \"name\": \"d\", \"contents\": [\n" +
        FileLine("sha only", 2, ", \"sha256\": \"" + kSha + "\"") + "]}");
    FileDigests digests;
    std::int64_t hashedAt = 0;
    ASSERT_TRUE(reuse.Find(ContentReuse::kTop, "both", StampOf(1), true, true, digests, hashedAt));
    EXPECT_EQ(digests.sha256, kSha);
    EXPECT_EQ(digests.xxh128, kXxh);
    EXPECT_EQ(hashedAt, 1700000100);
    ASSERT_TRUE(reuse.Find(ContentReuse::kTop, "both", StampOf(1), false, true, digests, hashedAt));
    EXPECT_EQ(digests.sha256, "");
    EXPECT_EQ(digests.xxh128, kXxh);

    const std::uint32_t d = reuse.Directory(ContentReuse::kTop, "d");
    ASSERT_TRUE(reuse.Find(d, "sha only", StampOf(2), true, false, digests, hashedAt));
    EXPECT_EQ(digests.sha256, kSha);
    // Not held, another identity, another place: read again.
    EXPECT_FALSE(reuse.Find(d, "sha only", StampOf(2), true, true, digests, hashedAt));
    EXPECT_FALSE(reuse.Find(d, "sha only", StampOf(3), true, false, digests, hashedAt));
    EXPECT_FALSE(reuse.Find(ContentReuse::kTop, "sha only", StampOf(2), true, false, digests, hashedAt));
    EXPECT_EQ(reuse.Files(), 2u);
}

TEST(ContentReuseLookup, ANameListedAsADirectoryAndThenAFileIsFound) {
    const ContentReuse reuse = Loaded(
        "{\"type\": \"directory\", \"name\": \"x\", \"contents\": [\n" +
        FileLine("inner", 1, ", \"sha256\": \"" + kSha + "\"") + "]},\n" +
        FileLine("x", 2, ", \"xxh128\": \"" + kXxh + "\"") + ",\n" + FileLine("x", 3, ", \"xxh128\": \"" + kXxh + "\""));
    FileDigests digests;
    std::int64_t hashedAt = 0;
    ASSERT_TRUE(reuse.Find(ContentReuse::kTop, "x", StampOf(2), false, true, digests, hashedAt));
    EXPECT_EQ(digests.xxh128, kXxh);
    // Of one path named twice, the first is the one found.
    EXPECT_FALSE(reuse.Find(ContentReuse::kTop, "x", StampOf(3), false, true, digests, hashedAt));
    ASSERT_TRUE(reuse.Find(reuse.Directory(ContentReuse::kTop, "x"), "inner", StampOf(1), true, false, digests,
                           hashedAt));
    EXPECT_EQ(digests.sha256, kSha);
}

}  // namespace
