// What the walk's options change: names left out, devices not entered, the
// order of entries.
#include "walk/walk_state.h"

#include <algorithm>
#include <string_view>

namespace enumeration {

bool Walk::Ignored(const DirectoryRecord& record, const BatchEntry& entry) const {
    if (ignored.empty()) return false;
    const std::string_view name(record.batch.names.data() + entry.nameOffset, entry.nameLength);
    return ignored.Matches(name, NamesAreUtf8());
}

// Whether what the walk does not enter because of where it lies: on another
// device than the root, with oneFileSystem.
bool Walk::OnAnotherDevice(bool identified, const FileIdentity& id) const {
    return options.oneFileSystem && identified && rootIdentified && id.volume != rootIdentity.volume;
}

// Sorts a directory's entries as the options ask, once they are all read.
void Walk::Order(DirectoryRecord& record) const {
    if (!Ordered() || record.ordered) return;
    record.ordered = true;
    const EntryBatch& batch = record.batch;
    std::vector<BatchEntry>& entries = record.batch.entries;
    const auto isDirectory = [](const BatchEntry& entry) { return (entry.attr & faDirectory) != 0; };
    if (!options.sortByName) {
        std::stable_partition(entries.begin(), entries.end(), isDirectory);
        return;
    }
    // Names are unique within a directory: the order is total, no sort
    // need be stable.
    std::sort(entries.begin(), entries.end(), [&](const BatchEntry& a, const BatchEntry& b) {
        if (options.directoriesFirst && isDirectory(a) != isDirectory(b)) return isDirectory(a);
        return RealNameLess(batch, a, b);
    });
}

// Makes the record's batch all of its directory, in the options' order, where
// an order is asked for: every entry must be read before the first is
// handed out. Sorting holds one directory's entries at a time.
void Walk::Complete(DirectoryRecord& record) {
    if (!Ordered() || record.ordered) return;
    if (!record.atEnd && record.directory)
        NoteReadStatus(record, ReadEntries(*record.directory, record.batch, std::numeric_limits<std::size_t>::max()));
    Order(record);
    NoteBatch(record);
}

}  // namespace enumeration
