#pragma once
// Texts packed back to back in blocks that are never moved: each filled up
// to the room it was made with, then another begun. The first block is a
// small one of the heap, so that the many small stores stay small; the rest
// are large blocks (large_block.h), but for a text longer than one, which
// gets a block of its own.
//
// Thread ownership: as its owner's.
#include "platform/memory/large_block.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextBlocks {
public:
    // Where a text is: its block, and where in it.
    struct Place {
        std::uint32_t block = 0;
        std::uint32_t at = 0;
    };

    // Room for length bytes more, in the last block or a new one: where
    // the next Append goes. Throws std::length_error past 4 billion blocks.
    Place Reserve(std::size_t length);
    // Into the room Reserve made (the pieces of one text, one after another).
    void Append(std::string_view text);
    std::string_view View(Place place, std::size_t length) const {
        return std::string_view(blocks_[place.block].Data() + place.at, length);
    }

private:
    struct Block {
        LargeBlock large;  // none for a block of the heap
        std::string heap;  // its room reserved at once, so never moved
        std::size_t room = 0;
        std::size_t used = 0;
        const char* Data() const { return large.Data() ? large.Data() : heap.data(); }
    };
    std::vector<Block> blocks_;
};
