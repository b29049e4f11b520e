/*
 * Hands blocks between owners, freeing through the platform's Release.
 */
#include "large_block.h"

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = other.data_;
        // Otherwise both destructors would free one block.
        other.data_ = nullptr;
    }
    return *this;
}

LargeBlock::~LargeBlock() { Release(); }
