// The enumeration API over the walk (walk_state.h, which tells the model):
// search records, first and next entries.
#include "walk/find.h"

#include "walk/walk_state.h"

#include <cerrno>
#include <memory>
#include <utility>

using namespace enumeration;

// One enumeration: the walk it is part of and the directory it lists.
struct FindState {
    FindState(std::shared_ptr<Walk> owner, std::unique_ptr<DirectoryRecord> listed)
        : walk(std::move(owner)), record(std::move(listed)) {
        walk->Enter(*record);
    }
    // Runs before the members are destroyed, so the walk and the record both still exist for
    // Leave.
    ~FindState() { walk->Leave(*record); }
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;

    // Shared by the enumerations of one walk, which lasts at least until the last of them is
    // closed.
    const std::shared_ptr<Walk> walk;
    // Declared after walk, so it is destroyed first, while this state still holds the walk.
    const std::unique_ptr<DirectoryRecord> record;
};

// Defined here, where FindState is complete: the unique_ptr member needs the full type to delete
// it.
TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

bool TSearchRec::IsDotOrDotDot() const {
    if (!FindHandle) return false;
    const DirectoryRecord& record = *FindHandle->record;
    // Before the first entry is handed out current is kNone, which must not be used as an index.
    return record.current != kNone && record.batch.entries[record.current].dotOrDotDot;
}

namespace {

// Hands out the next entry: 0 when rec holds it.
int HandOut(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    int status = 0;
    const BatchEntry* found = state.walk->NextEntry(*state.record, status);
    // rec keeps the fields of its previous entry here; only the status tells the end from an
    // error.
    if (!found) return status;
    const BatchEntry& entry = *found;
    const EntryBatch& batch = state.record->batch;
    // Names lie end to end in the batch's shared text, so each entry is a slice of it, copied
    // because a later read may change the batch.
    rec.Name.str().assign(batch.names, entry.nameOffset, entry.nameLength);
    rec.Attr = entry.attr;
    rec.Size = entry.size;
    rec.Modified = entry.modified;
    rec.DetailsError = entry.detailsError;
    rec.ModifiedNs = entry.modifiedNs;
    rec.Identified = entry.identified;
    rec.Volume = entry.identity.volume;
    rec.FileId = entry.identity.file;
    rec.IsLink = entry.link;
    rec.LinkError = entry.linkError;
    // The clearing branch matters when rec is reused: a link's target would otherwise stay on the
    // entry after it.
    if (entry.targetLength != 0)
        rec.LinkTarget.assign(batch.targets, entry.targetOffset, entry.targetLength);
    else
        rec.LinkTarget.clear();
    return 0;
}

// Makes rec's enumeration of the record and hands out its first entry.
int StartEnumeration(const std::shared_ptr<Walk>& walk, std::unique_ptr<DirectoryRecord> record, TSearchRec& rec) {
    // Building the state enters the record into the walk, and HandOut works through FindHandle, so
    // this must come first.
    rec.FindHandle = std::make_unique<FindState>(walk, std::move(record));
    const int result = HandOut(rec);
    // An empty directory or a failed first read is left at once, so rec stays open only when 0 is
    // returned.
    if (result != 0) FindClose(rec);
    return result;
}

}  // namespace

int FindFirst(const SysPath& path, int, TSearchRec& rec, NameEncoding names, const WalkOptions& options) {
    FindClose(rec);
    auto walk = std::make_shared<Walk>(names, options);
    std::unique_ptr<DirectoryRecord> record;
    // On an error rec stays closed, and the new walk goes with the local pointer.
    if (const int error = walk->OpenRoot(path, record)) return error;
    return StartEnumeration(walk, std::move(record), rec);
}

int FindFirst(TSearchRec& parent, int, TSearchRec& rec) {
    FindClose(rec);
    // Without a current entry in the parent there is no name to open.
    if (!parent.FindHandle || parent.FindHandle->record->current == kNone) return kFindNoMore;
    // Reset first, or a reused rec could still carry the reason from an earlier directory.
    rec.NotEntered = Unentered::kEntered;
    const std::shared_ptr<Walk>& walk = parent.FindHandle->walk;
    std::unique_ptr<DirectoryRecord> record;
    const int result = walk->OpenSubdirectory(*parent.FindHandle->record, record, rec.NotEntered, rec.LoopDepth);
    if (result != 0) return result;
    return StartEnumeration(walk, std::move(record), rec);
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return kFindNoMore;
    // Unlike FindFirst, this leaves the enumeration open at the end or on an error, until
    // FindClose or rec's destructor releases it.
    return HandOut(rec);
}

// Destroying the state makes the walk leave the directory, hence the closing from the innermost
// outwards.
void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

bool AppendRealName(const TSearchRec& rec, SysString& to) {
    if (!rec.FindHandle) return false;
    const DirectoryRecord& record = *rec.FindHandle->record;
    if (record.current == kNone) return false;
    const BatchEntry& entry = record.batch.entries[record.current];
    to.append(record.batch.realNames, entry.realOffset, entry.realLength);
    // A length of zero means the name was not kept; the append above then added nothing.
    return entry.realLength != 0;
}

int OpenCurrentFile(TSearchRec& rec, OwnedFile& file) {
    if (!rec.FindHandle) return EINVAL;
    return rec.FindHandle->walk->OpenFile(*rec.FindHandle->record, file);
}

bool OwnStampOfCurrentFile(const TSearchRec& rec, FileStamp& stamp) {
    return rec.FindHandle && rec.FindHandle->walk->OwnStamp(*rec.FindHandle->record, stamp);
}
