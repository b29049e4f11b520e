#include "content_reuse.h"

#include <algorithm>
#include <cstring>

namespace {

// The reader has checked each digest is of its length in lower-case hex.
constexpr std::size_t kSha256Hex = 64;
constexpr std::size_t kXxh128Hex = 32;
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// Seconds since 1970 of a time in nanoseconds, rounded down.
std::int64_t SecondsOf(std::int64_t nanoseconds) {
    return nanoseconds / kNanosecondsPerSecond - (nanoseconds % kNanosecondsPerSecond < 0 ? 1 : 0);
}

}  // namespace

void ContentReuse::Load(std::FILE* in) {
    JsonListingReader reader(in);
    std::string prefix;              // the directories entered, each with '/' after it
    std::vector<std::size_t> levels;  // prefix's length before each
    for (;;) {
        const JsonListingReader::Event event = reader.Next();
        if (event == JsonListingReader::Event::kEnd) break;
        const ReadEntry& entry = reader.Entry();
        if (event == JsonListingReader::Event::kDirectory) {
            levels.push_back(prefix.size());
            prefix += entry.name;
            prefix += '/';
            continue;
        }
        if (event == JsonListingReader::Event::kLeave) {
            prefix.resize(levels.back());
            levels.pop_back();
            continue;
        }
        const bool stamped =
            entry.hasSize && entry.hasModifiedNs && entry.hasVolume && entry.hasFileId && entry.hasHashedAt;
        if (entry.kind != ReadEntry::Kind::kFile || !stamped || (entry.sha256.empty() && entry.xxh128.empty())) continue;
        Record record;
        record.pathOffset = paths_.size();
        paths_ += prefix;
        paths_ += entry.name;
        record.pathLength = paths_.size() - record.pathOffset;
        record.digestOffset = digests_.size();
        record.sha256 = !entry.sha256.empty();
        record.xxh128 = !entry.xxh128.empty();
        digests_ += entry.sha256;
        digests_ += entry.xxh128;
        record.stamp.size = entry.size;
        record.stamp.modifiedNs = entry.modifiedNs;
        record.stamp.volume = entry.volume;
        record.stamp.file = entry.fileId;
        record.hashedAt = entry.hashedAt;
        records_.push_back(record);
    }
    const char* paths = paths_.data();
    std::stable_sort(records_.begin(), records_.end(), [paths](const Record& a, const Record& b) {
        return std::lexicographical_compare(paths + a.pathOffset, paths + a.pathOffset + a.pathLength,
                                            paths + b.pathOffset, paths + b.pathOffset + b.pathLength);
    });
    records_.shrink_to_fit();
    paths_.shrink_to_fit();
    digests_.shrink_to_fit();
}

bool ContentReuse::Find(const std::string& path, const FileStamp& now, bool sha256, bool xxh128, FileDigests& digests,
                        std::int64_t& hashedAt) const {
    const char* paths = paths_.data();
    const auto found = std::lower_bound(records_.begin(), records_.end(), path, [paths](const Record& r, const std::string& p) {
        return std::lexicographical_compare(paths + r.pathOffset, paths + r.pathOffset + r.pathLength, p.begin(), p.end());
    });
    if (found == records_.end() || found->pathLength != path.size() ||
        std::memcmp(paths + found->pathOffset, path.data(), path.size()) != 0)
        return false;
    const Record& record = *found;
    if (record.stamp.size != now.size || record.stamp.modifiedNs != now.modifiedNs ||
        record.stamp.volume != now.volume || record.stamp.file != now.file)
        return false;
    if ((sha256 && !record.sha256) || (xxh128 && !record.xxh128)) return false;
    // Digests made in the second of the file's last write, or before it,
    // may be of content written over since within the time's own step.
    if (record.hashedAt <= SecondsOf(record.stamp.modifiedNs) || record.hashedAt < oldestTaken_) return false;
    std::size_t at = record.digestOffset;
    digests = FileDigests();
    if (record.sha256) {
        if (sha256) digests.sha256 = digests_.substr(at, kSha256Hex);
        at += kSha256Hex;
    }
    if (record.xxh128 && xxh128) digests.xxh128 = digests_.substr(at, kXxh128Hex);
    hashedAt = record.hashedAt;
    return true;
}
