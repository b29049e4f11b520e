// The enumeration API over the walk's state (walk_state.h, which tells the
// model): search records, first and next entries.
#include "walk/find.h"

#include "walk/walk_state.h"

#include <memory>
#include <utility>

using namespace enumeration;

// One enumeration: the walk it is part of and the directory it lists.
struct FindState {
    FindState(std::shared_ptr<Walk> owner, std::unique_ptr<DirectoryRecord> listed, int attr)
        : walk(std::move(owner)), record(std::move(listed)), mask(attr) {
        walk->Push(*record);
    }
    ~FindState() { walk->Pop(*record); }
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;

    const std::shared_ptr<Walk> walk;
    const std::unique_ptr<DirectoryRecord> record;
    const int mask;
};

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

bool TSearchRec::IsDotOrDotDot() const {
    if (!FindHandle) return false;
    const DirectoryRecord& record = *FindHandle->record;
    return record.current != kNone && record.batch.entries[record.current].dotOrDotDot;
}

namespace {

// Hands out entries until one passes the mask; 0 when rec holds it.
int ReadMatching(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    DirectoryRecord& record = *state.record;
    Walk& walk = *state.walk;
    for (;;) {
        while (record.next < record.batch.entries.size()) {
            const std::size_t index = record.next++;
            const BatchEntry& entry = record.batch.entries[index];
            if (!AttrPassesMask(entry.attr, state.mask) || walk.Ignored(record, entry)) continue;
            record.current = index;
            if (!NeedsHandle(record, false)) walk.ReleaseHandle(record);
            rec.Name.str().assign(record.batch.names, entry.nameOffset, entry.nameLength);
            rec.Attr = entry.attr;
            rec.Size = entry.size;
            rec.Modified = entry.modified;
            rec.DetailsError = entry.detailsError;
            rec.IsLink = entry.link;
            rec.LinkError = entry.linkError;
            if (entry.targetLength != 0)
                rec.LinkTarget.assign(record.batch.targets, entry.targetOffset, entry.targetLength);
            else
                rec.LinkTarget.clear();
            return 0;
        }
        record.current = kNone;
        if (record.HasChildren()) walk.DropChildren(record, kNone);
        if (record.atEnd || !record.directory) {
            walk.ReleaseHandle(record);
            return record.readError != 0 ? std::exchange(record.readError, 0) : kFindNoMore;
        }
        // Every entry held was handed out: the next batch takes their place.
        record.batch.Clear();
        record.next = 0;
        record.nextCandidate = 0;
        record.nearSkipped = false;
        NoteReadStatus(record, ReadEntries(*record.directory, record.batch, kBatchBytes));
        NoteBatch(record);
        walk.AddToFrontier(record);
        walk.SubmitAhead();
    }
}

// Makes the record, its first batch read, rec's enumeration and hands out
// its first entry.
int StartEnumeration(const std::shared_ptr<Walk>& walk, std::unique_ptr<DirectoryRecord> record, int attr,
                     TSearchRec& rec) {
    rec.FindHandle = std::make_unique<FindState>(walk, std::move(record), attr);
    walk->StartListing(*rec.FindHandle->record);
    const int result = ReadMatching(rec);
    if (result != 0) FindClose(rec);
    return result;
}

}  // namespace

int FindFirst(const SysPath& path, int attr, TSearchRec& rec, NameEncoding names, const WalkOptions& options) {
    FindClose(rec);
    auto walk = std::make_shared<Walk>(names, options);
    DirectoryAddress address;
    address.path = RootPath(path);
    SysDirectoryPtr directory;
    FileIdentity id;
    bool identified = false;
    if (const int error = walk->OpenTracked(address, directory, id, identified, nullptr)) return error;
    auto record = std::make_unique<DirectoryRecord>(nullptr, 0, std::move(address.path));
    record->directory = std::move(directory);
    NoteReadStatus(*record, ReadEntries(*record->directory, record->batch, kBatchBytes));
    NoteBatch(*record);
    walk->Complete(*record);
    if (!identified && options.oneFileSystem) identified = IdentityAtPath(record->name, id);
    if (identified) {
        walk->Identify(*record, id);
        walk->rootIdentity = id;
        walk->rootIdentified = true;
    }
    return StartEnumeration(walk, std::move(record), attr, rec);
}

int FindFirst(TSearchRec& parent, int attr, TSearchRec& rec) {
    FindClose(rec);
    if (!parent.FindHandle || parent.FindHandle->record->current == kNone) return kFindNoMore;
    const std::shared_ptr<Walk>& walkShared = parent.FindHandle->walk;
    Walk& walk = *walkShared;
    DirectoryRecord& outer = *parent.FindHandle->record;
    const std::size_t index = outer.current;
    const BatchEntry entry = outer.batch.entries[index];
    rec.NotEntered = Unentered::kEntered;
    // Listed, not entered.
    if (walk.options.maxDepth > 0 && outer.depth + 1 >= walk.options.maxDepth) {
        rec.NotEntered = Unentered::kDepthLimit;
        return kFindNoMore;
    }

    // From here the directory, once open, counts among the walk's handles.
    std::unique_ptr<DirectoryRecord> record = walk.Claim(outer, index);
    if (record && record->openError != 0) {
        --walk.handles;
        return record->openError;
    }
    const bool readAhead = record != nullptr;
    FileIdentity id;
    bool identified = false;
    if (readAhead) {
        id = record->identity;
        identified = record->identified;
    } else {
        record = std::make_unique<DirectoryRecord>(
            &outer, index, SysString(outer.batch.realNames, entry.realOffset, entry.realLength));
        int error = 0;
        DirectoryAddress address;
        address.parent = walk.HandleOf(outer, error);
        if (error != 0) return error;
        address.path =
            kOpensByPath ? walk.path + record->name + static_cast<SysString::value_type>(PathDelim) : record->name;
        if ((error = walk.OpenTracked(address, record->directory, id, identified, &outer)) != 0) return error;
        if (entry.mayLeadBack && !identified) identified = IdentityAtPath(address.path, id);
    }
    const int target = entry.mayLeadBack && (walk.IdentifyStack(), identified) ? walk.LoopTarget(id) : -1;
    if (target >= 0 || walk.OnAnotherDevice(identified, id)) {
        if (record->directory) --walk.handles;
        walk.DropChildren(*record, kNone);
        rec.LoopDepth = target;
        if (target < 0) rec.NotEntered = Unentered::kOtherDevice;
        return target >= 0 ? kFindLoop : kFindNoMore;
    }
    if (readAhead) {
        if (walk.stats) ++walk.stats->directoriesReadAhead;
    } else {
        NoteReadStatus(*record, ReadEntries(*record->directory, record->batch, kBatchBytes));
        NoteBatch(*record);
        walk.Complete(*record);
    }
    if (identified) walk.Identify(*record, id);
    // The parent is done with its handle once its last subdirectory is open.
    if (!NeedsHandle(outer, true)) walk.ReleaseHandle(outer);
    return StartEnumeration(walkShared, std::move(record), attr, rec);
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return kFindNoMore;
    return ReadMatching(rec);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

bool AppendRealName(const TSearchRec& rec, SysString& to) {
    if (!rec.FindHandle) return false;
    const DirectoryRecord& record = *rec.FindHandle->record;
    if (record.current == kNone) return false;
    const BatchEntry& entry = record.batch.entries[record.current];
    to.append(record.batch.realNames, entry.realOffset, entry.realLength);
    return entry.realLength != 0;
}

bool AttrPassesMask(int entryAttr, int mask) {
    const int excluded = ~mask & (faHidden | faSysFile | faVolumeID | faDirectory);
    return (entryAttr & excluded) == 0;
}
