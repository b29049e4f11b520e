#pragma once
// An array that grows a block at a time: no element is ever moved, and
// growing never holds an old array and its double at once (a vector of a
// million records would, and touch every page of both), nor makes one
// small allocation every few elements (a deque).
//
// The first elements are kept in a small block of the heap, so that the
// many small arrays stay small; the rest in large blocks (large_block.h),
// which the system may back with large pages.
//
// Thread ownership: as its owner's.
#include "platform/memory/large_block.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

template <class T>
class BlockArray {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "the large blocks hold plain records, never destroyed one by one");

public:
    static constexpr std::size_t kFirst = 4096;
    static constexpr std::size_t kPerLarge = LargeBlock::kBytes / sizeof(T);
    static_assert(kPerLarge > 0, "a record larger than a large block");

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t at) { return *Slot(at); }
    const T& operator[](std::size_t at) const { return *Slot(at); }
    T& back() { return (*this)[size_ - 1]; }
    void push_back(const T& value) {
        if (size_ < kFirst) {
            if (first_.empty()) first_.reserve(kFirst);
            first_.push_back(value);
        } else {
            const std::size_t at = size_ - kFirst;
            if (at % kPerLarge == 0) large_.push_back(LargeBlock::Allocate());
            ::new (static_cast<void*>(Large(at))) T(value);
        }
        ++size_;
    }

private:
    T* Large(std::size_t at) const {
        return std::launder(reinterpret_cast<T*>(large_[at / kPerLarge].Data())) + at % kPerLarge;
    }
    T* Slot(std::size_t at) { return at < kFirst ? first_.data() + at : Large(at - kFirst); }
    const T* Slot(std::size_t at) const { return at < kFirst ? first_.data() + at : Large(at - kFirst); }

    std::vector<T> first_;
    std::vector<LargeBlock> large_;
    std::size_t size_ = 0;
};
