#pragma once
// Hashing an open file: its content read once, in large sequential reads,
// each read feeding every digest asked for (both at once is one read).
#include "platform/hash/digest.h"
#include "platform/hash/hash_buffer.h"
#include "platform/hash/native_file.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

enum class HashOutcome {
    // Every byte was read and fed: each digest holds the file's content.
    Hashed,
    // A read (or the file's size and time) failed: `error` says why.
    ReadFailed,
    // The file's size or last-write time changed while it was read: its
    // digest would match no content the file ever had.
    Changed,
    // The stop flag was set.
    Stopped,
};

struct HashResult {
    HashOutcome outcome = HashOutcome::Hashed;
    // ReadFailed: the system's code (errno, or Windows' own), for SystemErrorText.
    int error = 0;
    // Bytes read and fed.
    std::uint64_t bytes = 0;
};

struct HashOptions {
    // Checked before each read: once set, hashing ends at once. May be null.
    const std::atomic<bool>* stop = nullptr;
    // Tests only: called after each read that gave bytes, with the bytes
    // read so far, on the hashing thread.
    std::function<void(std::uint64_t bytesSoFar)> afterRead;
    // Called once the file's size is known, before its first read, with the
    // size: the reader may wait there for its turn to read. May be empty.
    std::function<void(std::uint64_t size)> beforeFirstRead;
    // Called once, on every outcome, when the file's reading is over (its
    // last read made, or given up), before what is still in the buffer's
    // chunks is hashed: the turn to read may pass on. May be empty.
    std::function<void()> readingEnded;
};

// Reads `file`, newly opened (at its start), to its end into `buffer` and
// feeds each of `digests`, in the file's order; with several chunks, reading
// fills every free one before the oldest is hashed. On Hashed, take each
// digest's hex with Finish(); on any other outcome each digest has been
// reset. The file's size and last-write time are taken before the first
// read and after the last; a difference, or a count of bytes read other than
// that size, is Changed (reading stops once the size said is read, or as
// soon as more bytes come than it said, so a file that keeps growing cannot
// hold the reader).
// A digest's own failure (Exception) passes through.
// Thread ownership: the caller's thread owns the file, buffer and digests
// for the call; only the stop flag is shared.
HashResult HashOpenFile(NativeFile file, HashBuffer& buffer, const std::vector<Digest*>& digests,
                        const HashOptions& options = {});
