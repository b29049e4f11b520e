#pragma once
// Bytes handed from one thread to another in blocks, with a generous bound:
// the writer waits for the reader only once that much is waiting, so a
// reader that starts late (or reads slowly for a while) seldom holds the
// writer up; what it has not read yet is kept meanwhile.
//
// Thread ownership: one writing thread (Room, Push, Close, Break) and one
// reading thread (Read, Abandon); everything shared is behind the mutex.
#include "byte_source.h"
#include "platform/memory/large_block.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// A block of bytes handed over: the first size bytes of its memory.
struct QueueBlock {
    LargeBlock memory;
    std::size_t size = 0;
};

class BlockQueue : public ByteSource {
public:
    // held: bytes waiting beyond which Push waits.
    explicit BlockQueue(std::size_t held = 64 << 20);
    // The writer's: a block more, and the end (after which Read gives 0 once
    // all is read).
    void Push(QueueBlock block);
    // The writer's: memory for its next block, one the reader is done with
    // where there is one (its pages already the process's), else a new one.
    // Throws std::bad_alloc where none can be had.
    LargeBlock Room();
    void Close();
    // The writer's: not every byte can be handed over (no memory was left
    // for a block); Read throws std::bad_alloc from then on.
    void Break();
    // The reader's: waits for bytes or the end (or the break).
    std::size_t Read(char* into, std::size_t most) override;
    // The reader will read no more: what is kept goes, and what comes is
    // dropped.
    void Abandon();

private:
    std::mutex mutex_;
    std::condition_variable ready_;  // for the reader
    std::condition_variable room_;   // for the writer
    std::deque<QueueBlock> blocks_;
    std::vector<LargeBlock> spare_;  // read through, for Room; a few at most
    std::size_t waiting_ = 0;  // bytes in blocks_ not yet read
    const std::size_t held_;
    std::size_t readInFront_ = 0;  // of blocks_.front()
    bool closed_ = false;
    bool broken_ = false;
    bool abandoned_ = false;
};
