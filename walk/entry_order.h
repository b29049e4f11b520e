#pragma once
// The order a directory's entries are handed out in: as the system gives
// them, or sorted by name and with directories first, as the options ask.
// An order needs the whole directory: every entry is read before the first
// is handed out, one directory's entries at a time.
//
// Ownership: the walk's thread's, as the records it orders.
#include "walk/find.h"

namespace enumeration {

struct DirectoryRecord;

class EntryOrder {
public:
    explicit EntryOrder(const WalkOptions& options)
        : sortByName_(options.sortByName), directoriesFirst_(options.directoriesFirst) {}

    bool Ordered() const { return sortByName_ || directoriesFirst_; }
    // Sorts a directory's entries, once they are all read.
    void Order(DirectoryRecord& record) const;
    // Makes the record's batch all of its directory, in order, where an
    // order is asked for.
    void Complete(DirectoryRecord& record) const;

private:
    const bool sortByName_;
    const bool directoriesFirst_;
};

}  // namespace enumeration
