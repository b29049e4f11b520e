#pragma once
// Entries of one listing kept for the report, compactly: each a fixed record
// naming its path (a PathTable's node: a parent and a name, never the whole
// text), its link target and digests packed back to back in one byte
// buffer. A difference costs its record (about fifty bytes) and its texts'
// bytes, instead of a handful of strings each.
//
// Thread ownership: one thread's; nothing is shared.
#include "block_array.h"
#include "json_listing_reader.h"
#include "text_blocks.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ComparedEntry;

class ComparedEntries {
public:
    // Each gives the entry's number (from 0, in the order added).
    // path: its node in the comparison's PathTable (kNoPath for none).
    static constexpr std::uint32_t kNoPath = UINT32_MAX;
    std::uint32_t Add(std::uint32_t path, const ReadEntry& entry);
    std::uint32_t Add(std::uint32_t path, const ComparedEntry& entry);

    std::uint32_t Count() const { return static_cast<std::uint32_t>(records_.size()); }
    std::uint32_t PathNode(std::uint32_t at) const { return records_[at].path; }
    ReadEntry::Kind Kind(std::uint32_t at) const { return static_cast<ReadEntry::Kind>(records_[at].kind); }
    bool Entered(std::uint32_t at) const { return (records_[at].flags & kEntered) != 0; }
    bool HasSize(std::uint32_t at) const { return (records_[at].flags & kHasSize) != 0; }
    bool HasModified(std::uint32_t at) const { return (records_[at].flags & kHasModified) != 0; }
    std::uint64_t Size(std::uint32_t at) const { return records_[at].size; }
    std::int64_t Modified(std::uint32_t at) const { return records_[at].modified; }
    std::string_view Target(std::uint32_t at) const;
    std::string_view Sha256(std::uint32_t at) const;
    std::string_view Xxh128(std::uint32_t at) const;
    // The whole entry, its texts copied out.
    ComparedEntry Entry(std::uint32_t at) const;

private:
    enum Flag : std::uint8_t { kHasSize = 1, kHasModified = 2, kHasTarget = 4, kEntered = 8 };
    struct Record {
        TextBlocks::Place text;  // the target, sha256 and xxh128, back to back
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        std::uint32_t path = kNoPath;
        std::uint32_t targetLength = 0;
        std::uint16_t sha256Length = 0;
        std::uint16_t xxh128Length = 0;
        std::uint8_t kind = 0;
        std::uint8_t flags = 0;
    };

    std::uint32_t Add(std::uint32_t path, ReadEntry::Kind kind, bool hasSize, std::uint64_t size,
                      bool hasModified, std::int64_t modified, bool hasTarget, std::string_view target,
                      std::string_view sha256, std::string_view xxh128, bool entered);
    std::string_view Text(const Record& record, std::uint64_t from, std::uint64_t length) const;

    // Both grow in blocks, never copied whole to grow: a million differences
    // would otherwise hold the old array and its double at once.
    BlockArray<Record> records_;
    TextBlocks texts_;
};
