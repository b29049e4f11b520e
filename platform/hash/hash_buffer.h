#pragma once
// The buffer a file's content is read into and hashed from, in place: the
// only copy of the bytes there is. It is cut in chunks, one read each; with
// more than one, the reading may run ahead of the hashing (a file read whole
// into them can leave its turn to read to the next file before it is
// hashed). Thread ownership: one hashing thread's, reused for each file it
// reads.
#include <cstddef>
#include <memory>

// Large sequential reads are what keeps a disk at its speed and the calls
// per byte few.
constexpr std::size_t DefaultHashBufferSize = std::size_t{1} << 20;

class HashBuffer {
public:
    explicit HashBuffer(std::size_t chunkSize = DefaultHashBufferSize, std::size_t chunks = 1)
        : bytes_(std::make_unique<unsigned char[]>(chunkSize * chunks)), size_(chunkSize), chunks_(chunks) {}

    unsigned char* Data(std::size_t chunk = 0) { return bytes_.get() + chunk * size_; }
    // One chunk's size.
    std::size_t Size() const { return size_; }
    std::size_t Chunks() const { return chunks_; }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_;
    std::size_t chunks_;
};
