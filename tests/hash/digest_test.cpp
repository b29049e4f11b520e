// The digests against the reference vectors, fed whole and in uneven pieces,
// and used again for a second message as a hashing worker does.
#include "platform/hash/digest.h"
#include "reference_data.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Digests the message in pieces of the given size, the last one possibly shorter: 10 bytes in
// pieces of 7 go in as 7 and 3. piece must not be 0, or the loop would never advance. An empty
// message makes no Update call at all, so Finish is then tested on an untouched digest.
std::string DigestOf(DigestKind kind, const std::string& message, std::size_t piece) {
    const std::unique_ptr<Digest> digest = MakeDigest(kind);
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    for (std::size_t at = 0; at < message.size(); at += piece)
        digest->Update(bytes + at, std::min(piece, message.size() - at));
    return digest->Finish();
}

const char* Expected(DigestKind kind, const DigestVector& vector) {
    return kind == DigestKind::Sha256 ? vector.sha256 : vector.xxh128;
}

const DigestKind kKinds[] = {DigestKind::Sha256, DigestKind::Xxh128};

// Every piece size must give the same reference value, so buffering across Update calls is covered
// as well. The whole-message size is raised to 1 for an empty message, because DigestOf steps by
// it.
TEST(Digest, ReferenceVectorsWholeAndInPieces) {
    std::size_t count = 0;
    const DigestVector* vectors = ReferenceVectors(count);
    for (DigestKind kind : kKinds) {
        for (std::size_t i = 0; i < count; ++i) {
            const DigestVector& vector = vectors[i];
            // Whole, byte by byte, and in pieces that cross the algorithms'
            // block sizes (64 for SHA-256, 64 and 1024 for XXH3).
            for (std::size_t piece : {std::max<std::size_t>(vector.message.size(), 1), std::size_t{1},
                                      std::size_t{7}, std::size_t{65}, std::size_t{1023}}) {
                // Single-byte updates are left out for messages above 100000 bytes, which would
                // need as many calls; the other sizes still run on them.
                if (piece == 1 && vector.message.size() > 100000) continue;
                EXPECT_EQ(DigestOf(kind, vector.message, piece), Expected(kind, vector))
                    << DigestName(kind) << " of " << vector.name << " in pieces of " << piece;
            }
        }
    }
}

// One digest object goes through three rounds. The second "abc" matches the first only if Finish
// cleared the state. Then "ab" is fed and dropped by Reset, so the last result must be the digest
// of an empty message, given here as a literal for each kind.
TEST(Digest, FinishStartsOverAndResetForgets) {
    for (DigestKind kind : kKinds) {
        const std::unique_ptr<Digest> digest = MakeDigest(kind);
        const auto* abc = reinterpret_cast<const unsigned char*>("abc");
        digest->Update(abc, 3);
        const std::string first = digest->Finish();
        digest->Update(abc, 3);
        EXPECT_EQ(digest->Finish(), first) << DigestName(kind);
        digest->Update(abc, 2);
        digest->Reset();
        EXPECT_EQ(digest->Finish(), std::string(kind == DigestKind::Sha256
                                                    ? "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
                                                    : "99aa06d3014798d86001c324468d497f"))
            << DigestName(kind);
    }
}

TEST(Digest, NamesAreTheManifestTools) {
    EXPECT_STREQ(DigestName(DigestKind::Sha256), "sha256");
    EXPECT_STREQ(DigestName(DigestKind::Xxh128), "xxh128");
}

}  // namespace
