#pragma once
// An array that grows a block at a time: no element is ever moved, and
// growing never holds an old array and its double at once (a vector of a
// million records would, and touch every page of both), nor makes one
// small allocation every few elements (a deque).
//
// Thread ownership: as its owner's.
#include <cstddef>
#include <vector>

template <class T>
class BlockArray {
public:
    static constexpr std::size_t kBlock = 4096;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t at) { return blocks_[at / kBlock][at % kBlock]; }
    const T& operator[](std::size_t at) const { return blocks_[at / kBlock][at % kBlock]; }
    T& back() { return (*this)[size_ - 1]; }
    void push_back(const T& value) {
        if (size_ % kBlock == 0) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlock);
        }
        blocks_.back().push_back(value);
        ++size_;
    }

private:
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};
