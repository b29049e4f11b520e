/*
 * Writes the gathered block out in one call and keeps the first failure's reason.
 */
#include "listing_buffer.h"

#include <cerrno>

ListingBuffer::ListingBuffer(std::FILE* stream) : stream_(stream) { block_.reserve(kBlockBytes); }

void ListingBuffer::Flush() {
    if (block_.empty()) return;
    const bool failedBefore = std::ferror(stream_) != 0;
    // Cleared so a value left by an earlier call cannot pass for this write's error.
    errno = 0;
    const std::size_t written = std::fwrite(block_.data(), 1, block_.size(), stream_);
    if (writeError_.errnoValue == 0 && !failedBefore && (written != block_.size() || std::ferror(stream_)) && errno != 0)
        writeError_ = LastOsError();
    // Emptied even after a short write, so no byte is sent twice.
    block_.clear();
}
