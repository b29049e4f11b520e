#include "block_queue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

void BlockQueue::Push(std::vector<char> block) {
    if (block.empty()) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return waiting_ < held_ || abandoned_; });
        if (abandoned_) return;
        waiting_ += block.size();
        blocks_.push_back(std::move(block));
    }
    ready_.notify_one();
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
    if (broken_) throw std::bad_alloc();
    std::size_t taken = 0;
    while (taken < most && !blocks_.empty()) {
        const std::vector<char>& front = blocks_.front();
        const std::size_t n = std::min(most - taken, front.size() - readInFront_);
        std::memcpy(into + taken, front.data() + readInFront_, n);
        taken += n;
        readInFront_ += n;
        waiting_ -= n;
        if (readInFront_ == front.size()) {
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
