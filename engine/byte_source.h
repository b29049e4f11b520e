#pragma once
// Where a reader's bytes come from, a block at a time: a stream, or what
// another thread hands over (block_queue.h).
#include <cstddef>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to most bytes into into, waiting for them where they are still to
    // come; 0 only at the end.
    virtual std::size_t Read(char* into, std::size_t most) = 0;
};
