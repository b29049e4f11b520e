// The reading loop of hashing, the same on both systems; what it asks of
// the system is in file_reading.h's twins.
#include "platform/hash/hash_file.h"
#include "platform/hash/file_reading.h"

namespace {

bool StopAsked(const HashOptions& options) {
    return options.stop && options.stop->load(std::memory_order_relaxed);
}

HashResult Ended(HashOutcome outcome, std::uint64_t bytes, const std::vector<Digest*>& digests, int error = 0) {
    if (outcome != HashOutcome::Hashed)
        for (Digest* digest : digests) digest->Reset();
    return {outcome, error, bytes};
}

// Tells the end of the reading once, however the reading ends (a digest's
// failure included).
class ReadingEnd {
public:
    explicit ReadingEnd(const std::function<void()>& ended) : ended_(ended) {}
    ~ReadingEnd() { Tell(); }
    ReadingEnd(const ReadingEnd&) = delete;
    ReadingEnd& operator=(const ReadingEnd&) = delete;
    void Tell() {
        if (told_) return;
        told_ = true;
        if (ended_) ended_();
    }

private:
    const std::function<void()>& ended_;
    bool told_ = false;
};

// The chunks read and not yet hashed, oldest first, in a ring.
class FilledChunks {
public:
    explicit FilledChunks(HashBuffer& buffer) : buffer_(buffer), sizes_(buffer.Chunks()) {}
    bool Full() const { return count_ == buffer_.Chunks(); }
    bool Empty() const { return count_ == 0; }
    std::size_t NextFree() const { return (oldest_ + count_) % buffer_.Chunks(); }
    void Filled(std::size_t got) {
        sizes_[NextFree()] = got;
        ++count_;
    }
    void HashOldest(const std::vector<Digest*>& digests) {
        for (Digest* digest : digests) digest->Update(buffer_.Data(oldest_), sizes_[oldest_]);
        oldest_ = (oldest_ + 1) % buffer_.Chunks();
        --count_;
    }

private:
    HashBuffer& buffer_;
    std::vector<std::size_t> sizes_;
    std::size_t oldest_ = 0;
    std::size_t count_ = 0;
};

}  // namespace

HashResult HashOpenFile(NativeFile file, HashBuffer& buffer, const std::vector<Digest*>& digests,
                        const HashOptions& options) {
    ReadingEnd readingEnd(options.readingEnded);
    std::uint64_t bytes = 0;
    int error = 0;
    FileState before;
    if (!ReadFileState(file, before, error)) return Ended(HashOutcome::ReadFailed, bytes, digests, error);
    // A file that one read takes whole gains nothing from the hint.
    if (before.size > buffer.Size()) AdviseSequential(file);
    if (options.beforeFirstRead) options.beforeFirstRead(before.size);
    FilledChunks filled(buffer);
    for (;;) {
        if (StopAsked(options)) return Ended(HashOutcome::Stopped, bytes, digests);
        if (filled.Full()) {
            filled.HashOldest(digests);
            continue;
        }
        std::size_t got = 0;
        if (!ReadSome(file, buffer.Data(filled.NextFree()), buffer.Size(), got, error))
            return Ended(HashOutcome::ReadFailed, bytes, digests, error);
        if (got == 0) break;
        bytes += got;
        if (bytes > before.size) return Ended(HashOutcome::Changed, bytes, digests);
        filled.Filled(got);
        if (options.afterRead) options.afterRead(bytes);
        // Every byte the size said is read: a read more would only find the
        // end, and a file written since is told by its state below.
        if (bytes == before.size) break;
    }
    FileState after;
    if (!ReadFileState(file, after, error)) return Ended(HashOutcome::ReadFailed, bytes, digests, error);
    if (after != before || bytes != before.size) return Ended(HashOutcome::Changed, bytes, digests);
    readingEnd.Tell();
    while (!filled.Empty()) filled.HashOldest(digests);
    return Ended(HashOutcome::Hashed, bytes, digests);
}
