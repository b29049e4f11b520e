#pragma once
// A whole listing held in memory compactly, to look its entries up by
// directory and name: each entry a fixed record, every name, link target and
// digest packed in one byte buffer, each directory's entries a sorted range
// of one index array. A million entries cost about a hundred bytes each.
//
// Entries are numbered in the listing's order (0 is the listed directory
// itself), so an entry's descendants are the entries after it up to its
// SubtreeEnd.
//
// Thread ownership: built by one thread; const use from any once built.
#include "block_array.h"
#include "json_listing_reader.h"
#include "listing_compare.h"
#include "text_blocks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ListingIndex {
public:
    static constexpr std::uint32_t kTop = 0;
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // Reads the listing to its end; throws ListingReadError where it is not
    // one, CompareStopped where stopped says so.
    explicit ListingIndex(JsonListingReader& reader, const std::function<bool()>& stopped = {});

    std::uint32_t Count() const { return static_cast<std::uint32_t>(nodes_.size()); }
    std::uint32_t Parent(std::uint32_t entry) const { return nodes_[entry].parent; }
    std::uint32_t SubtreeEnd(std::uint32_t entry) const { return nodes_[entry].subtreeEnd; }
    ReadEntry::Kind Kind(std::uint32_t entry) const { return static_cast<ReadEntry::Kind>(nodes_[entry].kind); }
    std::string_view Name(std::uint32_t entry) const;
    ComparedEntry Entry(std::uint32_t entry) const;
    // The same, its texts viewed in place (valid as long as the index).
    struct View {
        ReadEntry::Kind kind;
        bool hasSize;
        std::uint64_t size;
        bool hasModified;
        std::int64_t modified;
        bool hasTarget;
        std::string_view target, sha256, xxh128;
        bool entered;
    };
    View Viewed(std::uint32_t entry) const;
    // The path below the listed directory, names joined by '/'.
    std::string Path(std::uint32_t entry) const;
    // The entry named so in the directory; kNone where there is none.
    std::uint32_t Find(std::uint32_t directory, std::string_view name) const;
    // The same, tried first at hint: where another listing of the same tree
    // comes in the same order, the entry after the one found before.
    std::uint32_t Find(std::uint32_t directory, std::string_view name, std::uint32_t hint) const;
    const ReadReport& Report() const { return report_; }
    // Which details any entry holds.
    const HeldDetails& Held() const { return held_; }

private:
    enum Flag : std::uint8_t { kHasSize = 1, kHasModified = 2, kHasTarget = 4, kEntered = 8 };
    struct Node {
        std::uint64_t textAt = 0;  // the name, then the target, sha256 and xxh128, back to back: block << 32 | where in it
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        std::uint32_t parent = kNone;
        std::uint32_t subtreeEnd = 0;
        std::uint32_t childrenAt = 0;  // the directory's entries in children_
        std::uint32_t childCount = 0;
        std::uint32_t targetLength = 0;
        std::uint16_t nameLength = 0;  // a name is at most a few hundred bytes
        std::uint16_t sha256Length = 0;
        std::uint16_t xxh128Length = 0;
        std::uint8_t kind = 0;
        std::uint8_t flags = 0;
    };

    std::uint32_t Add(const ReadEntry& entry, std::uint32_t parent);
    std::string_view Text(std::uint64_t at, std::uint32_t length) const;
    void SortChildren();

    BlockArray<Node> nodes_;
    TextBlocks texts_;  // each entry's name, then its target and digests
    std::vector<std::uint32_t> children_;
    // Some directory names an entry twice: which of the two a name finds
    // is then the search's alone, never a hint's.
    bool twins_ = false;
    ReadReport report_;
    HeldDetails held_;
};
