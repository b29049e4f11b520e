#pragma once
// Reading each file's content for the digests the run asks for (--hash):
// one read feeds every digest asked for.
//
// Thread ownership: a ContentDigests belongs to the walk's thread, which
// hashes each file as it lists it; the buffer and the digests are reused file
// after file. Only the stop flag is shared: a stop signal's handler sets it
// while a file is being read, and the reading ends at its next read.
#include "listing_form.h"
#include "platform/hash/digest.h"
#include "platform/hash/hash_buffer.h"
#include "platform/hash/hash_file.h"
#include "walk/find.h"

#include <atomic>
#include <memory>
#include <vector>

class ContentDigests {
public:
    // The digests options ask for (WalkOptions::sha256, xxh128); their
    // hooks' afterContentRead, when given, is called after each read.
    ContentDigests(const WalkOptions& options, const std::atomic<bool>& stop);

    // Reads the open file to its end and fills in each digest asked for;
    // on any outcome but Hashed, digests is left empty.
    HashResult Hash(const OwnedFile& file, FileDigests& digests);

private:
    HashBuffer buffer_;
    std::unique_ptr<Digest> sha256_;
    std::unique_ptr<Digest> xxh128_;
    std::vector<Digest*> all_;
    HashOptions hashing_;
};
