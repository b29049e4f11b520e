// Win32 twin: committed pages of the process's own; large pages would need
// a privilege few accounts hold, so the system's small ones back it.
#include "large_block.h"

#include <windows.h>

#include <new>

LargeBlock LargeBlock::Allocate() {
    LargeBlock block;
    block.data_ = static_cast<char*>(VirtualAlloc(nullptr, kBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!block.data_) throw std::bad_alloc();
    return block;
}

void LargeBlock::Release() {
    if (data_) VirtualFree(data_, 0, MEM_RELEASE);
    data_ = nullptr;
}
