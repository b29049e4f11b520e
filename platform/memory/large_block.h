#pragma once
// Memory for the blocks of large arrays (a listing held in memory, what a
// walk has written and is still to be read), taken from the system a block
// at a time and given back whole. Where the system can back a block with
// one large page instead of hundreds of small ones, it is asked to: each
// small page costs a fault of its own the first time it is touched, and on
// some machines (virtual ones above all) those faults, not the writing,
// are most of what filling a hundred megabytes costs.
//
// A block's bytes are not cleared: they are the system's fresh pages or
// what its owner wrote before.
//
// Thread ownership: as its owner's.
#include <cstddef>

class LargeBlock {
public:
    static constexpr std::size_t kBytes = std::size_t{2} << 20;

    // None: holds no memory (Data() is null).
    LargeBlock() = default;
    // A block of kBytes; throws std::bad_alloc where the system has no room.
    static LargeBlock Allocate();
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    char* Data() const { return data_; }

private:
    void Release();
    char* data_ = nullptr;
};
