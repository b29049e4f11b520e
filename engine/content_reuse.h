#pragma once
// The digests of an earlier listing (the JSON form's, read back by
// json_listing_reader.h), kept so a run can take a file's digests from it
// instead of reading the file again: only where the file is plainly the one
// that was read (the same identity, size and nanosecond last-write time)
// and the listing holds every digest asked for.
//
// Memory is compact: every path in one buffer, every digest in another, and
// one fixed record a file, sorted by path for lookup. Only files that have
// digests and the whole of their stamp are kept.
//
// Thread ownership: filled once by Load, then only read (by the walk's
// thread); nothing changes it after.
#include "json_listing_reader.h"
#include "listing_form.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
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

    // Finds the file at path (its names below the listed directory, as the
    // listing spells them, '/' between them). When its stamp is the one
    // given and it has the digests asked for, and they were made after the
    // file's last write (a write in the second they were made could have
    // come after the reading) and not before the oldest taken: true, with
    // digests (those asked for) and hashedAt set.
    bool Find(const std::string& path, const FileStamp& now, bool sha256, bool xxh128, FileDigests& digests,
              std::int64_t& hashedAt) const;

    std::size_t Files() const { return records_.size(); }

private:
    struct Record {
        std::size_t pathOffset = 0;  // in paths_
        std::size_t pathLength = 0;
        std::size_t digestOffset = 0;  // in digests_: the SHA-256 (if any), then the XXH3-128 (if any)
        bool sha256 = false;
        bool xxh128 = false;
        FileStamp stamp;
        std::int64_t hashedAt = 0;
    };
    std::string Path(const Record& record) const { return paths_.substr(record.pathOffset, record.pathLength); }

    std::string paths_;
    std::string digests_;
    std::vector<Record> records_;
    std::int64_t oldestTaken_ = INT64_MIN;
};
