/*
 * Reserve picks the block and returns the place; Append then copies to the end of the last block
 * without checking the room, so the pieces must not exceed the length reserved.
 */
#include "text_blocks.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::size_t kFirstBlock = std::size_t{1} << 20;

}  // namespace

TextBlocks::Place TextBlocks::Reserve(std::size_t length) {
    if (blocks_.empty() || blocks_.back().room - blocks_.back().used < length) {
        if (blocks_.size() >= UINT32_MAX) throw std::length_error("more than 4 billion blocks of texts");
        Block block;
        if (blocks_.empty() || length > LargeBlock::kBytes) {
            // 1 MiB, or the text's own length if longer: a first text of 3 MiB gets 3 MiB.
            block.room = blocks_.empty() && length < kFirstBlock ? kFirstBlock : length;
            // A buffer this large lies outside the string object, so moving the Block leaves it in
            // place.
            block.heap.reserve(block.room);
        } else {
            block.large = LargeBlock::Allocate();
            block.room = LargeBlock::kBytes;
        }
        blocks_.push_back(std::move(block));
    }
    // A block longer than 4 GiB holds one text, at 0.
    return Place{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(blocks_.back().used)};
}

void TextBlocks::Append(std::string_view text) {
    Block& block = blocks_.back();
    if (block.large.Data())
        std::memcpy(block.large.Data() + block.used, text.data(), text.size());
    else
        block.heap.append(text);
    block.used += text.size();
}
