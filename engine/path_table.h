#pragma once
// Paths below the listed directory kept compactly: each a node that names
// its parent node and holds only its own name, so a path costs its last
// name however deep it lies (a chain of N nested directories costs N names,
// not N paths of up to N names each). The same path is always the same
// node. A path's text is made only when it is asked for.
//
// Paths are names joined by '/' (no name holds one); the top (kTop) is the
// empty path, the listed directory itself.
//
// Thread ownership: one thread's; nothing is shared.
#include "block_array.h"
#include "text_blocks.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PathTable {
public:
    static constexpr std::uint32_t kTop = 0;
    static constexpr std::uint32_t kNone = UINT32_MAX;

    PathTable();

    // The path of name in the directory at parent: made where it is not yet.
    std::uint32_t Child(std::uint32_t parent, std::string_view name);
    // The same, only where it is made already; kNone where not.
    std::uint32_t Find(std::uint32_t parent, std::string_view name) const;
    // A path given whole, its names split at each '/'.
    std::uint32_t Made(std::string_view path);

    std::uint32_t Count() const { return static_cast<std::uint32_t>(nodes_.size()); }
    std::uint32_t Parent(std::uint32_t node) const { return nodes_[node].parent; }
    std::string_view Name(std::uint32_t node) const;
    // The names from the top down joined by '/'.
    std::string Path(std::uint32_t node) const;

    // Each node's place in the order of the paths' bytes (as their texts
    // would sort, '/' a byte like any other), without making the texts:
    // a name's own path comes before its entries', and they come where
    // "name/" sorts among the names beside it.
    std::vector<std::uint32_t> Ranks() const;

private:
    struct Node {
        std::uint32_t parent = kNone;
        TextBlocks::Place name;
        std::uint32_t length = 0;
    };

    std::size_t Slot(std::uint32_t parent, std::string_view name) const;
    void Grow();

    BlockArray<Node> nodes_;
    // Never moved: a name viewed stays valid.
    TextBlocks names_;
    // Open addressing: each slot a node, or kNone; never more than half full.
    std::vector<std::uint32_t> slots_;
};
