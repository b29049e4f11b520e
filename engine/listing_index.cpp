/*
 * Turns the reader's events into one flat array of nodes in listing order, with their texts packed
 * apart, and answers lookups from it. The constructor keeps a stack of open directories, and Add
 * gives each new node its parent and counts it there. Once the reader ends, SortChildren turns
 * those counts into one sorted range per directory, which Find searches by halves. Nothing changes
 * the index after that.
 */
#include "listing_index.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace {

// Checked before the cast, which would otherwise cut the length short silently and misplace the
// texts packed after it.
std::uint32_t Length(const std::string& text) {
    // A link target of 4 GiB is no listing's.
    if (text.size() > UINT32_MAX) throw std::length_error("a link target of more than 4 GiB");
    return static_cast<std::uint32_t>(text.size());
}

std::uint16_t ShortLength(const std::string& text) {
    // Names are at most a few hundred bytes, digests a hundred or so.
    if (text.size() > UINT16_MAX) throw std::length_error("a name or digest of more than 64 KiB");
    return static_cast<std::uint16_t>(text.size());
}

}  // namespace

ListingIndex::ListingIndex(JsonListingReader& reader, const std::function<bool()>& stopped) {
    StopPoll poll(stopped);
    nodes_.push_back(Node());  // the listed directory
    nodes_[kTop].kind = static_cast<std::uint8_t>(ReadEntry::Kind::kDirectory);
    nodes_[kTop].flags = kEntered;
    // The directories entered and not yet left, innermost last: its back is the parent of the next
    // entry.
    std::vector<std::uint32_t> open{kTop};
    for (;;) {
        poll.Tick();
        switch (reader.Next()) {
        case JsonListingReader::Event::kDirectory:
            open.push_back(Add(reader.Entry(), open.back()));
            break;
        case JsonListingReader::Event::kEntry:
            nodes_[Add(reader.Entry(), open.back())].subtreeEnd = Count();
            break;
        case JsonListingReader::Event::kLeave:
            // All nodes added since the directory was opened lie below it. If directory 3 holds 4
            // and 5, Count() is 6 here, one past its last descendant.
            nodes_[open.back()].subtreeEnd = Count();
            open.pop_back();
            break;
        case JsonListingReader::Event::kEnd:
            // The listed directory gets its end here. SortChildren comes last because it needs
            // every childCount final.
            nodes_[kTop].subtreeEnd = Count();
            report_ = reader.Report();
            SortChildren();
            return;
        }
    }
}

std::uint32_t ListingIndex::Add(const ReadEntry& entry, std::uint32_t parent) {
    // Keeps every index below kNone, which Find returns for no entry.
    if (nodes_.size() >= kNone - 1) throw std::length_error("a listing of more than 4 billion entries");
    Node node;
    node.parent = parent;
    node.nameLength = ShortLength(entry.name);
    if (entry.hasTarget) {
        node.targetLength = Length(entry.target);
        node.flags |= kHasTarget;
    }
    node.sha256Length = ShortLength(entry.sha256);
    node.xxh128Length = ShortLength(entry.xxh128);
    const std::size_t length =
        std::size_t{node.nameLength} + node.targetLength + node.sha256Length + node.xxh128Length;
    // Reserved as one piece for all four texts, so a single place is enough to find them. Block 2
    // at byte 100 packs to 0x200000064.
    const TextBlocks::Place place = texts_.Reserve(length);
    node.textAt = (std::uint64_t{place.block} << 32) | place.at;
    // The order of these appends is the order in which Viewed steps through the lengths; change
    // both together.
    texts_.Append(entry.name);
    if (entry.hasTarget) texts_.Append(entry.target);
    texts_.Append(entry.sha256);
    texts_.Append(entry.xxh128);
    node.kind = static_cast<std::uint8_t>(entry.kind);
    held_.sizes = held_.sizes || entry.hasSize;
    held_.times = held_.times || entry.hasModified;
    held_.sha256 = held_.sha256 || !entry.sha256.empty();
    held_.xxh128 = held_.xxh128 || !entry.xxh128.empty();
    // The flag tells a size of 0 from no size at all, since both leave 0 in the field.
    if (entry.hasSize) node.flags |= kHasSize, node.size = entry.size;
    if (entry.hasModified) node.flags |= kHasModified, node.modified = entry.modified;
    if (entry.entered) node.flags |= kEntered;
    nodes_.push_back(node);
    ++nodes_[parent].childCount;
    return Count() - 1;
}

std::string_view ListingIndex::Text(std::uint64_t at, std::uint32_t length) const {
    return texts_.View({static_cast<std::uint32_t>(at >> 32), static_cast<std::uint32_t>(at & UINT32_MAX)}, length);
}

std::string_view ListingIndex::Name(std::uint32_t entry) const {
    return Text(nodes_[entry].textAt, nodes_[entry].nameLength);
}

// Copies the texts, so the result may outlive the index, unlike a View.
ComparedEntry ListingIndex::Entry(std::uint32_t entry) const {
    const View view = Viewed(entry);
    ComparedEntry out;
    out.kind = view.kind;
    out.hasSize = view.hasSize;
    out.size = view.size;
    out.hasModified = view.hasModified;
    out.modified = view.modified;
    out.hasTarget = view.hasTarget;
    out.target = std::string(view.target);
    out.sha256 = std::string(view.sha256);
    out.xxh128 = std::string(view.xxh128);
    out.entered = view.entered;
    return out;
}

ListingIndex::View ListingIndex::Viewed(std::uint32_t entry) const {
    const Node& node = nodes_[entry];
    View out{};
    out.kind = static_cast<ReadEntry::Kind>(node.kind);
    out.hasSize = (node.flags & kHasSize) != 0;
    out.size = node.size;
    out.hasModified = (node.flags & kHasModified) != 0;
    out.modified = node.modified;
    out.hasTarget = (node.flags & kHasTarget) != 0;
    // Adding a length moves the place along within its block. With a name of 5 bytes, no target
    // and a sha256 of 64, the sha256 starts at +5 and the xxh128 at +69.
    std::uint64_t at = node.textAt + node.nameLength;
    out.target = Text(at, node.targetLength);
    at += node.targetLength;
    out.sha256 = Text(at, node.sha256Length);
    at += node.sha256Length;
    out.xxh128 = Text(at, node.xxh128Length);
    out.entered = (node.flags & kEntered) != 0;
    return out;
}

std::string ListingIndex::Path(std::uint32_t entry) const {
    std::vector<std::uint32_t> chain;
    // Climbs from the entry to the top, so the names come out deepest first and are joined in
    // reverse. kTop itself gives an empty path.
    for (std::uint32_t at = entry; at != kTop && at != kNone; at = nodes_[at].parent) chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += Name(*it);
    }
    return path;
}

void ListingIndex::SortChildren() {
    // Each directory's range ends where the counts up to its own end; its
    // entries are put in from the last back, each moving its directory's
    // childrenAt down one, which leaves it where the range starts.
    std::uint32_t at = 0;
    for (std::size_t entry = 0; entry < nodes_.size(); ++entry) {
        at += nodes_[entry].childCount;
        nodes_[entry].childrenAt = at;
    }
    children_.assign(at, 0);
    // Stops at 1 because the top has no parent. If 0 holds 1 and 3, and 1 holds 2, the ends are 2
    // and 3; going back from 3 fills children_ with 1, 3, 2 and leaves the starts at 0 and 2.
    for (std::uint32_t entry = Count() - 1; entry >= 1; --entry)
        children_[--nodes_[nodes_[entry].parent].childrenAt] = entry;
    for (std::size_t entry = 0; entry < nodes_.size(); ++entry) {
        const Node& node = nodes_[entry];
        const auto begin = children_.begin() + static_cast<std::ptrdiff_t>(node.childrenAt);
        const auto end = begin + static_cast<std::ptrdiff_t>(node.childCount);
        // Must be the same order that Find's lower_bound uses, or names would be missed.
        std::sort(begin, end, [this](std::uint32_t a, std::uint32_t b) { return Name(a) < Name(b); });
        // Equal names are neighbours once sorted, so one pass finds them. A single pair anywhere
        // turns hints off for the whole index.
        twins_ = twins_ || std::adjacent_find(begin, end, [this](std::uint32_t a, std::uint32_t b) {
                               return Name(a) == Name(b);
                           }) != end;
    }
}

// A wrong hint costs only the checks: kNone fails the range test, and any mismatch falls back to
// the search.
std::uint32_t ListingIndex::Find(std::uint32_t directory, std::string_view name, std::uint32_t hint) const {
    if (!twins_ && hint < Count() && nodes_[hint].parent == directory && Name(hint) == name) return hint;
    return Find(directory, name);
}

// A file or an empty directory has an empty range, so the search gives kNone.
std::uint32_t ListingIndex::Find(std::uint32_t directory, std::string_view name) const {
    const Node& node = nodes_[directory];
    const auto begin = children_.begin() + static_cast<std::ptrdiff_t>(node.childrenAt);
    const auto end = begin + static_cast<std::ptrdiff_t>(node.childCount);
    const auto found =
        std::lower_bound(begin, end, name, [this](std::uint32_t entry, std::string_view n) { return Name(entry) < n; });
    return found != end && Name(*found) == name ? *found : kNone;
}
