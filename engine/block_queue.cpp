/*
 * Passes bytes from one writing thread to one reading thread, with a single mutex over everything
 * shared. Push waits on room_ while too much is unread, and Read waits on ready_ until there are
 * bytes or an ending. Memory read through goes to spare_, from where Room gives it to the writer
 * again.
 */
#include "block_queue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Blocks kept for the writer once read: enough for a reader that keeps up.
constexpr std::size_t kSpares = 4;

}  // namespace

void BlockQueue::Push(QueueBlock block) {
    // An empty block must not get in: Read could then return 0 before the end, and 0 means the
    // end.
    if (block.size == 0) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The bound is tested before the block is added, so one block may carry waiting_ past
        // held_.
        room_.wait(lock, [this] { return waiting_ < held_ || abandoned_; });
        if (abandoned_) return;
        waiting_ += block.size;
        blocks_.push_back(std::move(block));
    }
    ready_.notify_one();
}

BlockQueue::BlockQueue(std::size_t held) : held_(held) {
    // Read never allocates: keeping a block read through cannot fail.
    spare_.reserve(kSpares);
}

LargeBlock BlockQueue::Room() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            LargeBlock room = std::move(spare_.back());
            spare_.pop_back();
            return room;
        }
    }
    return LargeBlock::Allocate();
}

void BlockQueue::Close() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    ready_.notify_one();
}

void BlockQueue::Break() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        broken_ = true;
    }
    ready_.notify_one();
}

std::size_t BlockQueue::Read(char* into, std::size_t most) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return !blocks_.empty() || closed_ || broken_; });
    // Tested before the blocks, so a break discards what is still waiting instead of passing it
    // off as a whole stream.
    if (broken_) throw std::bad_alloc();
    std::size_t taken = 0;
    while (taken < most && !blocks_.empty()) {
        const QueueBlock& front = blocks_.front();
        // With 40 bytes left in front and most at 50, the first round takes 40 and drops the
        // block, the second takes 10 from the next.
        const std::size_t n = std::min(most - taken, front.size - readInFront_);
        std::memcpy(into + taken, front.memory.Data() + readInFront_, n);
        taken += n;
        readInFront_ += n;
        waiting_ -= n;
        if (readInFront_ == front.size) {
            if (spare_.size() < kSpares) spare_.push_back(std::move(blocks_.front().memory));
            blocks_.pop_front();
            readInFront_ = 0;
        }
    }
    lock.unlock();
    room_.notify_one();
    return taken;
}

void BlockQueue::Abandon() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
        blocks_.clear();
        readInFront_ = 0;
        waiting_ = 0;
    }
    room_.notify_one();
}
