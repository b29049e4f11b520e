/*
 * Reads entries into a record's batch and notes how the read ended. The last subdirectory is noted
 * separately, so NoteBatch must follow a change to the batch.
 */
#include "walk/directory_record.h"

#include "platform/fs/entry_attributes.h"

namespace enumeration {

void DirectoryRecord::BeforeGiveUp() {
    if (atEnd) return;
    ReadMore(*this, std::numeric_limits<std::size_t>::max());
    NoteBatch(*this);
}

void ReadMore(DirectoryRecord& record, std::size_t bytes) {
    NoteReadStatus(record, ReadEntries(*record.handle.get(), record.batch, bytes));
}

void NoteBatch(DirectoryRecord& record) {
    record.lastSubdirectory = kNone;
    // Testing before decrementing keeps the unsigned index from wrapping: three entries give 2, 1,
    // 0, an empty batch none.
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
    // A negative status is the plain end; an error, positive, ends the reading too.
    record.atEnd = true;
    if (status > 0) record.readError = status;
}

}  // namespace enumeration
