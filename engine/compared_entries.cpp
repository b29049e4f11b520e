/*
 * Flattens entries into fixed records and one run of text bytes, and reads them back by number.
 * Both public Add overloads pass their entry's fields to the private one, which appends the
 * target, sha256 and xxh128 in that order and keeps just their lengths. The readers find a text by
 * summing the lengths before it, so the order of writing and those sums must change together.
 */
#include "compared_entries.h"

#include "listing_compare.h"

#include <cstddef>
#include <stdexcept>

namespace {

std::uint32_t Length32(std::string_view text) {
    // A link target of 4 GiB is no listing's.
    if (text.size() > UINT32_MAX) throw std::length_error("a link target of more than 4 GiB");
    return static_cast<std::uint32_t>(text.size());
}

std::uint16_t Length16(std::string_view text) {
    // A digest is a few dozen hex digits; a listing that says otherwise is not one the form wrote.
    if (text.size() > UINT16_MAX) throw std::length_error("a digest of more than 64 KiB");
    return static_cast<std::uint16_t>(text.size());
}

}  // namespace

std::uint32_t ComparedEntries::Add(std::uint32_t path, const ReadEntry& e) {
    return Add(path, e.kind, e.hasSize, e.size, e.hasModified, e.modified, e.hasTarget, e.target, e.sha256, e.xxh128,
               e.entered);
}

std::uint32_t ComparedEntries::Add(std::uint32_t path, const ComparedEntry& e) {
    return Add(path, e.kind, e.hasSize, e.size, e.hasModified, e.modified, e.hasTarget, e.target, e.sha256, e.xxh128,
               e.entered);
}

// The record is pushed last, so a length check that throws leaves the count and the earlier
// numbers as they were.
std::uint32_t ComparedEntries::Add(std::uint32_t path, ReadEntry::Kind kind, bool hasSize, std::uint64_t size,
                                   bool hasModified, std::int64_t modified, bool hasTarget, std::string_view target,
                                   std::string_view sha256, std::string_view xxh128, bool entered) {
    // The last number given out is UINT32_MAX - 2, so the count still fits in 32 bits.
    if (records_.size() >= UINT32_MAX - 1) throw std::length_error("more than 4 billion differences");
    Record record;
    record.path = path;
    record.targetLength = hasTarget ? Length32(target) : 0;
    record.sha256Length = Length16(sha256);
    record.xxh128Length = Length16(xxh128);
    // Widened before adding: with a 64-bit size_t, a target near 4 GiB plus its digests cannot
    // wrap.
    const std::size_t length = std::size_t{record.targetLength} + record.sha256Length + record.xxh128Length;
    // One reservation spans all three texts, as the record holds a single place for them: 5 + 64 +
    // 32 asks for 101 bytes.
    record.text = texts_.Reserve(length);
    if (hasTarget) texts_.Append(target);
    texts_.Append(sha256);
    texts_.Append(xxh128);
    // An absent size is stored as 0; the flag tells it from a real size of 0.
    record.size = hasSize ? size : 0;
    record.modified = hasModified ? modified : 0;
    record.kind = static_cast<std::uint8_t>(kind);
    record.flags = static_cast<std::uint8_t>((hasSize ? kHasSize : 0) | (hasModified ? kHasModified : 0) |
                                             (hasTarget ? kHasTarget : 0) | (entered ? kEntered : 0));
    records_.push_back(record);
    return Count() - 1;
}

std::string_view ComparedEntries::Text(const Record& record, std::uint64_t from, std::uint64_t length) const {
    // Views from the record's start to the text's end, then drops what comes before: from 5,
    // length 64 views 69 bytes and cuts 5.
    return texts_.View(record.text, static_cast<std::size_t>(from + length)).substr(static_cast<std::size_t>(from));
}

std::string_view ComparedEntries::Target(std::uint32_t at) const {
    const Record& r = records_[at];
    return Text(r, 0, r.targetLength);
}

std::string_view ComparedEntries::Sha256(std::uint32_t at) const {
    const Record& r = records_[at];
    return Text(r, r.targetLength, r.sha256Length);
}

std::string_view ComparedEntries::Xxh128(std::uint32_t at) const {
    const Record& r = records_[at];
    return Text(r, std::uint64_t{r.targetLength} + r.sha256Length, r.xxh128Length);
}

ComparedEntry ComparedEntries::Entry(std::uint32_t at) const {
    const Record& r = records_[at];
    ComparedEntry out;
    out.kind = Kind(at);
    out.hasSize = HasSize(at);
    out.size = r.size;
    out.hasModified = HasModified(at);
    out.modified = r.modified;
    out.hasTarget = (r.flags & kHasTarget) != 0;
    out.target = std::string(Target(at));
    out.sha256 = std::string(Sha256(at));
    out.xxh128 = std::string(Xxh128(at));
    out.entered = Entered(at);
    return out;
}
