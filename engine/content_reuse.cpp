#include "content_reuse.h"

#include <algorithm>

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
    std::vector<std::uint32_t> directories{kTop};  // the directories entered, the innermost last
    for (;;) {
        const JsonListingReader::Event event = reader.Next();
        if (event == JsonListingReader::Event::kEnd) break;
        const ReadEntry& entry = reader.Entry();
        if (event == JsonListingReader::Event::kDirectory) {
            directories.push_back(paths_.Child(directories.back(), entry.name));
            continue;
        }
        if (event == JsonListingReader::Event::kLeave) {
            directories.pop_back();
            continue;
        }
        const bool stamped =
            entry.hasSize && entry.hasModifiedNs && entry.hasVolume && entry.hasFileId && entry.hasHashedAt;
        if (entry.kind != ReadEntry::Kind::kFile || !stamped || (entry.sha256.empty() && entry.xxh128.empty())) continue;
        Record record;
        record.node = paths_.Child(directories.back(), entry.name);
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
    // A node is made as its file is first read, so records come in order
    // but where a listing names a path twice.
    const auto byNode = [](const Record& a, const Record& b) { return a.node < b.node; };
    if (!std::is_sorted(records_.begin(), records_.end(), byNode))
        std::stable_sort(records_.begin(), records_.end(), byNode);
    records_.shrink_to_fit();
    digests_.shrink_to_fit();
}

std::uint32_t ContentReuse::Directory(std::uint32_t parent, std::string_view name) const {
    return parent == kNone ? kNone : paths_.Find(parent, name);
}

bool ContentReuse::Find(std::uint32_t directory, std::string_view name, const FileStamp& now, bool sha256, bool xxh128,
                        FileDigests& digests, std::int64_t& hashedAt) const {
    if (directory == kNone) return false;
    const std::uint32_t node = paths_.Find(directory, name);
    if (node == kNone) return false;
    const auto found = std::lower_bound(records_.begin(), records_.end(), node,
                                        [](const Record& r, std::uint32_t n) { return r.node < n; });
    if (found == records_.end() || found->node != node) return false;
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
