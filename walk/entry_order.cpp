// The order a directory's entries are handed out in.
#include "walk/entry_order.h"

#include "platform/fs/entry_attributes.h"
#include "walk/directory_record.h"

#include <algorithm>
#include <limits>

namespace enumeration {

void EntryOrder::Order(DirectoryRecord& record) const {
    if (!Ordered() || record.ordered) return;
    record.ordered = true;
    const EntryBatch& batch = record.batch;
    std::vector<BatchEntry>& entries = record.batch.entries;
    const auto isDirectory = [](const BatchEntry& entry) { return (entry.attr & faDirectory) != 0; };
    if (!sortByName_) {
        std::stable_partition(entries.begin(), entries.end(), isDirectory);
        return;
    }
    // Names are unique within a directory: the order is total, no sort
    // need be stable.
    const bool directoriesFirst = directoriesFirst_;
    std::sort(entries.begin(), entries.end(), [&](const BatchEntry& a, const BatchEntry& b) {
        if (directoriesFirst && isDirectory(a) != isDirectory(b)) return isDirectory(a);
        return RealNameLess(batch, a, b);
    });
}

void EntryOrder::Complete(DirectoryRecord& record) const {
    if (!Ordered() || record.ordered) return;
    if (!record.atEnd && record.handle) ReadMore(record, std::numeric_limits<std::size_t>::max());
    Order(record);
    NoteBatch(record);
}

}  // namespace enumeration
