#pragma once
// The listing's bytes on their way to the stream, for every form. The stream
// belongs to the walk's thread: bytes are gathered in one block and handed
// to the stream a block at a time, so the C library's lock, which each stdio
// call takes once other threads exist (read-ahead's), is taken once a block,
// not once a line.
#include "platform/fs/system_error.h"

#include <cstddef>
#include <cstdio>
#include <string>

class ListingBuffer {
public:
    explicit ListingBuffer(std::FILE* stream);
    ~ListingBuffer() { Flush(); }
    ListingBuffer(const ListingBuffer&) = delete;
    ListingBuffer& operator=(const ListingBuffer&) = delete;

    void Write(const std::string& text) { Write(text.data(), text.size()); }
    void Write(const char* bytes, std::size_t size) {
        block_.append(bytes, size);
        if (block_.size() >= kBlockBytes) Flush();
    }
    // count copies of c (none for count <= 0).
    void WriteRepeated(int count, char c) {
        if (count > 0) block_.append(static_cast<std::size_t>(count), c);
    }

    // Hands the bytes gathered so far to the stream; the run calls it before
    // it looks at the stream's state, and before it closes it.
    void Flush();
    std::FILE* stream() const { return stream_; }
    // Why the stream first refused a write (a full disk); errnoValue 0 while
    // none was refused. Kept as it happened: by the time the stream is
    // flushed and closed, the C library may have nothing left to say but
    // that an error occurred.
    const OsError& WriteError() const { return writeError_; }

private:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    std::FILE* stream_;
    std::string block_;
    OsError writeError_;
};
