#pragma once
// The buffer a file's content is read into and hashed from, in place: the
// only copy of the bytes there is. Thread ownership: one hashing thread's,
// reused for each file it reads.
#include <cstddef>
#include <memory>

// Large sequential reads are what keeps a disk at its speed and the calls
// per byte few.
constexpr std::size_t DefaultHashBufferSize = std::size_t{1} << 20;

class HashBuffer {
public:
    explicit HashBuffer(std::size_t size = DefaultHashBufferSize)
        : bytes_(std::make_unique<unsigned char[]>(size)), size_(size) {}

    unsigned char* Data() { return bytes_.get(); }
    std::size_t Size() const { return size_; }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_;
};
