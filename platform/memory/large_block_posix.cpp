// POSIX twin: an anonymous mapping aligned to the block's size, so that
// where the system has large pages of that size one page can back it all.
#include "large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

LargeBlock LargeBlock::Allocate() {
    // Twice the size, then what lies outside the aligned block given back.
    const std::size_t mapped = 2 * kBytes;
    void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    char* const start = static_cast<char*>(at);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    char* const aligned = start + ((kBytes - address % kBytes) % kBytes);
    if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
    char* const end = aligned + kBytes;
    if (start + mapped > end) munmap(end, static_cast<std::size_t>(start + mapped - end));
    LargeBlock block;
    block.data_ = aligned;
#ifdef MADV_HUGEPAGE
    // Only advice: where large pages are not to be had, small ones serve.
    madvise(block.data_, kBytes, MADV_HUGEPAGE);
#endif
    return block;
}

void LargeBlock::Release() {
    if (data_) munmap(data_, kBytes);
    data_ = nullptr;
}
