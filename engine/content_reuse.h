#pragma once
// The digests of an earlier listing (the JSON form's, read back by
// json_listing_reader.h), kept so a run can take a file's digests from it
// instead of reading the file again: only where the file is plainly the one
// that was read (the same identity, size and nanosecond last-write time)
// and the listing holds every digest asked for.
//
// Memory is compact and grows as the listing's size, however deep the tree:
// each path a node that names its parent and holds only its own name, and
// one fixed record a file with its digests in bytes, not hex, sorted by its
// node for lookup. The records grow a block at a time, so a listing read
// into a new process touches each page of them once (a page first touched
// costs more than reading the listing's text that fills it). Only files
// that have digests and the whole of their stamp are kept. A walk looks a
// file up by its directory's node and its name, so no path is ever made
// whole.
//
// Thread ownership: filled once by Load, then only read (by the walk's
// thread); nothing changes it after.
#include "block_array.h"
#include "json_listing_reader.h"
#include "listing_form.h"
#include "path_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class ContentReuse {
public:
    // Reads the listing from in: its files with digests and stamps. Throws
    // ListingReadError where the text is not a listing, or a digest in it is
    // not one (lower-case hex of its length).
    void Load(std::FILE* in);

    // Digests older than this (seconds since 1970: read before it) are not
    // taken; the default takes any.
    void SetOldestTaken(std::int64_t seconds) { oldestTaken_ = seconds; }

    // The listed directory itself, and a directory the listing does not hold.
    static constexpr std::uint32_t kTop = PathTable::kTop;
    static constexpr std::uint32_t kNone = PathTable::kNone;

    // The directory name (as the listing spells it) in the directory at
    // parent; kNone where the listing holds none there (or parent is kNone).
    std::uint32_t Directory(std::uint32_t parent, std::string_view name) const;

    // Finds the file name in the directory at directory (as Directory gives
    // it). When its stamp is the one given and it has the digests asked for,
    // and they were made after the file's last write (a write in the second
    // they were made could have come after the reading) and not before the
    // oldest taken: true, with digests (those asked for) and hashedAt set.
    bool Find(std::uint32_t directory, std::string_view name, const FileStamp& now, bool sha256, bool xxh128,
              FileDigests& digests, std::int64_t& hashedAt) const;

    std::size_t Files() const { return records_.size(); }

private:
    static constexpr std::size_t kSha256Bytes = 32;
    static constexpr std::size_t kXxh128Bytes = 16;
    struct Record {
        std::uint32_t node = 0;  // in paths_
        bool sha256 = false;
        bool xxh128 = false;
        FileStamp stamp;
        std::int64_t hashedAt = 0;
        unsigned char sha256Bytes[kSha256Bytes] = {};
        unsigned char xxh128Bytes[kXxh128Bytes] = {};
    };
    PathTable paths_;
    BlockArray<Record> records_;
    std::int64_t oldestTaken_ = INT64_MIN;
};
