// The walk's open handles: a descriptor (or search handle) a directory,
// given up and taken anew when the process runs short.
#include "walk/walk_state.h"

#include <limits>

namespace enumeration {

// Opens a directory, giving handles up while the system has none to spare.
int Walk::OpenTracked(const DirectoryAddress& address, SysDirectoryPtr& out, FileIdentity& id, bool& identified,
                      const DirectoryRecord* keep) {
    while (handles >= handleLimit && GiveUpOneHandle(keep)) {
    }
    if (address.parent && options.hooks && options.hooks->beforeOpen) options.hooks->beforeOpen(address.path);
    for (;;) {
        const int error = OpenDirectory(address, reading, out, id, identified);
        if (error == 0) {
            ++handles;
            if (stats) ++stats->directoriesOpened;
            return 0;
        }
        if (!IsOutOfHandles(error)) return error;
        // The system has fewer than the limit supposed: that is the limit
        // from now on, and requests take none until handles are given back.
        handleLimit = handles > 1 ? handles : 1;
        if (!GiveUpOneHandle(keep)) return error;
    }
}

// Frees one handle: the shallowest directory's that is neither pinned nor
// `keep`, or, with none such, read-ahead's. False when there is none to free.
bool Walk::GiveUpOneHandle(const DirectoryRecord* keep) {
    for (DirectoryRecord* level : stack) {
        if (!level->directory || level == keep || level == stack.back() || level->HasChildren()) continue;
        if (!level->atEnd) {
            // The rest of its entries, into memory.
            NoteReadStatus(*level, ReadEntries(*level->directory, level->batch, std::numeric_limits<std::size_t>::max()));
            NoteBatch(*level);
        }
        ReleaseHandle(*level);
        return true;
    }
    // Requests pin their parents and hold handles of their own: drop them
    // all; the walk reads those directories itself.
    bool freed = false;
    for (DirectoryRecord* level : stack) {
        if (!level->HasChildren()) continue;
        DropChildren(*level, kNone);
        freed = true;
    }
    return freed;
}

void Walk::ReleaseHandle(DirectoryRecord& record) {
    if (!record.directory) return;
    record.directory.reset();
    --handles;
}

// The open directory to open record's subdirectories relative to: opened
// anew, name by name from the nearest directory still open (or from the
// root's path), when it gave its handle up. Null with error set when it
// cannot be had.
const SysDirectory* Walk::HandleOf(DirectoryRecord& record, int& error) {
    if (record.directory || kOpensByPath) return record.directory.get();
    std::vector<DirectoryRecord*> down;
    DirectoryRecord* anchor = &record;
    for (; anchor && !anchor->directory; anchor = anchor->parent) down.push_back(anchor);
    SysDirectoryPtr opened;
    bool identified = false;
    FileIdentity id;
    for (auto level = down.rbegin(); level != down.rend(); ++level) {
        DirectoryAddress address;
        address.parent = opened ? opened.get() : anchor ? anchor->directory.get() : nullptr;
        address.path = (*level)->name;
        SysDirectoryPtr nextLevel;
        error = OpenTracked(address, nextLevel, id, identified, anchor);
        if (error != 0) {
            if (opened) --handles;
            return nullptr;
        }
        if (opened) --handles;
        opened = std::move(nextLevel);
    }
    if (!identified || !(id == record.identity)) {
        --handles;
        error = kDirectoryReplacedError;
        return nullptr;
    }
    record.directory = std::move(opened);
    return record.directory.get();
}

// Whether the record still needs its handle: to read on, for requests that
// open relative to it, or to open a subdirectory still to come.
// currentOpened: the subdirectory the current entry names, if any, is open.
bool NeedsHandle(const DirectoryRecord& record, bool currentOpened) {
    if (!record.atEnd || record.HasChildren()) return true;
    if (kOpensByPath || record.lastSubdirectory == kNone) return false;
    if (record.current == kNone) return record.next <= record.lastSubdirectory;
    return currentOpened ? record.current < record.lastSubdirectory : record.current <= record.lastSubdirectory;
}

}  // namespace enumeration
