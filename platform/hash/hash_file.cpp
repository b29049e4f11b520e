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

}  // namespace

HashResult HashOpenFile(NativeFile file, HashBuffer& buffer, const std::vector<Digest*>& digests,
                        const HashOptions& options) {
    std::uint64_t bytes = 0;
    int error = 0;
    FileState before;
    if (!ReadFileState(file, before, error)) return Ended(HashOutcome::ReadFailed, bytes, digests, error);
    // A file that one read takes whole gains nothing from the hint.
    if (before.size > buffer.Size()) AdviseSequential(file);
    for (;;) {
        if (StopAsked(options)) return Ended(HashOutcome::Stopped, bytes, digests);
        std::size_t got = 0;
        if (!ReadSome(file, buffer.Data(), buffer.Size(), got, error))
            return Ended(HashOutcome::ReadFailed, bytes, digests, error);
        if (got == 0) break;
        bytes += got;
        if (bytes > before.size) return Ended(HashOutcome::Changed, bytes, digests);
        for (Digest* digest : digests) digest->Update(buffer.Data(), got);
        if (options.afterRead) options.afterRead(bytes);
        // Every byte the size said is read: a read more would only find the
        // end, and a file written since is told by its state below.
        if (bytes == before.size) break;
    }
    FileState after;
    if (!ReadFileState(file, after, error)) return Ended(HashOutcome::ReadFailed, bytes, digests, error);
    if (after != before || bytes != before.size) return Ended(HashOutcome::Changed, bytes, digests);
    return Ended(HashOutcome::Hashed, bytes, digests);
}
