#include "walk/directory_record.h"

#include "walk/find.h"

#include <new>

namespace enumeration {

void DirectoryRecord::Run() noexcept {
    try {
        openError = OpenDirectory(address, *readOptions, directory, identity, identified);
        if (openError != 0) {
            leftToWalk = IsOutOfHandles(openError);
            return;
        }
        if (wantIdentity && !identified) identified = IdentityAtPath(address.path, identity);
        readStatus = ReadEntries(*directory, batch, kBatchBytes);
        bytes = batch.HeldBytes();
        bytesAhead->fetch_add(bytes, std::memory_order_relaxed);
    } catch (const std::bad_alloc&) {
        // The walk reads it itself, and meets the same fate or not.
        directory.reset();
        leftToWalk = true;
    }
}

void NoteBatch(DirectoryRecord& record) {
    record.lastSubdirectory = kNone;
    for (std::size_t i = record.batch.entries.size(); i-- > 0;) {
        const BatchEntry& entry = record.batch.entries[i];
        if ((entry.attr & faDirectory) && !entry.dotOrDotDot) {
            record.lastSubdirectory = i;
            break;
        }
    }
}

void NoteReadStatus(DirectoryRecord& record, int status) {
    if (status == 0) return;
    record.atEnd = true;
    if (status > 0) record.readError = status;
}

}  // namespace enumeration
