#include "content_reuse.h"

#include "platform/hash/hex.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// Seconds since 1970 of a time in nanoseconds, rounded down.
std::int64_t SecondsOf(std::int64_t nanoseconds) {
    return nanoseconds / kNanosecondsPerSecond - (nanoseconds % kNanosecondsPerSecond < 0 ? 1 : 0);
}

// The reader has checked each digest is of its length in lower-case hex.
void HexToBytes(const std::string& hex, unsigned char* bytes) {
    const auto nibble = [](char c) { return static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10); };
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes[at / 2] = static_cast<unsigned char>(nibble(hex[at]) << 4 | nibble(hex[at + 1]));
}

}  // namespace

void ContentReuse::Load(std::FILE* in) {
    JsonListingReader reader(in);
    std::vector<std::uint32_t> directories{kTop};  // the directories entered, the innermost last
    bool inOrder = true;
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
        record.sha256 = !entry.sha256.empty();
        record.xxh128 = !entry.xxh128.empty();
        HexToBytes(entry.sha256, record.sha256Bytes);
        HexToBytes(entry.xxh128, record.xxh128Bytes);
        record.stamp.size = entry.size;
        record.stamp.modifiedNs = entry.modifiedNs;
        record.stamp.volume = entry.volume;
        record.stamp.file = entry.fileId;
        record.hashedAt = entry.hashedAt;
        inOrder = inOrder && (records_.empty() || records_.back().node < record.node);
        records_.push_back(record);
    }
    // A node is made as its file is first read, so records come in order
    // but where a listing names a path twice; of those, the first is found.
    if (inOrder) return;
    std::vector<Record> sorted;
    sorted.reserve(records_.size());
    for (std::size_t at = 0; at < records_.size(); ++at) sorted.push_back(records_[at]);
    records_ = BlockArray<Record>();
    std::stable_sort(sorted.begin(), sorted.end(), [](const Record& a, const Record& b) { return a.node < b.node; });
    BlockArray<Record> ordered;
    for (const Record& record : sorted) ordered.push_back(record);
    records_ = std::move(ordered);
}

std::uint32_t ContentReuse::Directory(std::uint32_t parent, std::string_view name) const {
    return parent == kNone ? kNone : paths_.Find(parent, name);
}

bool ContentReuse::Find(std::uint32_t directory, std::string_view name, const FileStamp& now, bool sha256, bool xxh128,
                        FileDigests& digests, std::int64_t& hashedAt) const {
    if (directory == kNone) return false;
    const std::uint32_t node = paths_.Find(directory, name);
    if (node == kNone) return false;
    // The first record of the node.
    std::size_t low = 0, high = records_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (records_[middle].node < node)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == records_.size() || records_[low].node != node) return false;
    const Record& record = records_[low];
    if (record.stamp.size != now.size || record.stamp.modifiedNs != now.modifiedNs ||
        record.stamp.volume != now.volume || record.stamp.file != now.file)
        return false;
    if ((sha256 && !record.sha256) || (xxh128 && !record.xxh128)) return false;
    // Digests made in the second of the file's last write, or before it,
    // may be of content written over since within the time's own step.
    if (record.hashedAt <= SecondsOf(record.stamp.modifiedNs) || record.hashedAt < oldestTaken_) return false;
    digests = FileDigests();
    if (sha256) digests.sha256 = LowerHex(record.sha256Bytes, kSha256Bytes);
    if (xxh128) digests.xxh128 = LowerHex(record.xxh128Bytes, kXxh128Bytes);
    hashedAt = record.hashedAt;
    return true;
}
