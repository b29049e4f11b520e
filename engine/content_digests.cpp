/*
 * Runs one file at a time through the chosen digests, which are made once in the constructor and
 * finished per file.
 */
#include "content_digests.h"

ContentDigests::ContentDigests(const WalkOptions& options, const std::atomic<bool>& stop) {
    // all_ borrows the pointer; the unique_ptr member keeps the digest alive.
    if (options.sha256) all_.push_back((sha256_ = MakeDigest(DigestKind::Sha256)).get());
    if (options.xxh128) all_.push_back((xxh128_ = MakeDigest(DigestKind::Xxh128)).get());
    // Kept by address, so the flag must outlive this object.
    hashing_.stop = &stop;
    if (options.hooks && options.hooks->afterContentRead) hashing_.afterRead = options.hooks->afterContentRead;
}

HashResult ContentDigests::Hash(const OwnedFile& file, FileDigests& digests) {
    digests = FileDigests();
    const HashResult result = HashOpenFile(file.Get(), buffer_, all_, hashing_);
    if (result.outcome != HashOutcome::Hashed) return result;
    if (sha256_) digests.sha256 = sha256_->Finish();
    if (xxh128_) digests.xxh128 = xxh128_->Finish();
    return result;
}
