// The walk's steps: opening its root and its subdirectories, handing out
// entries a batch at a time.
#include "walk/walk_state.h"

#include <utility>

namespace enumeration {

namespace {

// Turns the walk's options into what reading a directory must fetch, so that one setting serves
// the walk's own reads and the planner's.
ReadOptions ReadingFor(NameEncoding names, const WalkOptions& options) {
    ReadOptions reading;
    reading.names = names;
    reading.followLinks = options.followLinks;
    // Following links wins: with both options set, targets are not read.
    reading.linkTargets = options.linkTargets && !options.followLinks;
    reading.allRealNames = (options.sortByName && !kNamesAreBytes) || options.ReadsContents();
    // Stamps alone turn on both details and identities, even with sizes and times off.
    reading.details = options.sizes || options.times || options.stamps;
    reading.identities = options.stamps;
    return reading;
}

}  // namespace

// Members are built in the order the class declares them, and this depends on it: NamesAreUtf8
// reads reading_, so reading_ must be set before rule_, and planner_ comes after all it is given.
// rule_ and order_ get options_, the walk's own copy, not the caller's argument.
Walk::Walk(NameEncoding names, const WalkOptions& walkOptions)
    : options_(walkOptions),
      reading_(ReadingFor(names, walkOptions)),
      stats_(walkOptions.statistics),
      handles_(DirectoryHandleLimit()),
      rule_(options_, NamesAreUtf8(), loops_),
      order_(options_),
      planner_(options_.readAheadWorkers, reading_, handles_, rule_, order_) {}

int Walk::OpenRoot(const SysPath& path, std::unique_ptr<DirectoryRecord>& out) {
    DirectoryAddress address;
    address.path = RootPath(path);
    CountedDirectory directory;
    FileIdentity id;
    bool identified = false;
    if (const int error = Open(address, directory, id, identified)) return error;
    auto record = std::make_unique<DirectoryRecord>(nullptr, 0, std::move(address.path));
    record->handle = std::move(directory);
    ReadMore(*record, kBatchBytes);
    NoteBatch(*record);
    order_.Complete(*record);
    // The extra lookup by path is made only when the walk must stay on one file system and opening
    // gave no identity. If it fails too, the root is still listed, but the rule is given no root
    // identity.
    if (!identified && options_.oneFileSystem) identified = IdentityAtPath(record->name, id);
    if (identified) {
        Identify(*record, id);
        rule_.SetRoot(id);
    }
    out = std::move(record);
    return 0;
}

// The checks go from cheap to costly: the entry alone, then the opened directory's identity, and
// only then its contents. out is set on success only.
int Walk::OpenSubdirectory(DirectoryRecord& outer, std::unique_ptr<DirectoryRecord>& out, Unentered& why,
                           int& loopDepth) {
    const std::size_t index = outer.current;
    const BatchEntry entry = outer.batch.entries[index];
    switch (rule_.ByEntry(outer.depth, outer.batch, entry)) {
    case Verdict::kDepthLimit:
        why = Unentered::kDepthLimit;
        return kFindNoMore;
    case Verdict::kTooDeep:
        return kFindTooDeep;
    default:
        break;
    }

    std::unique_ptr<DirectoryRecord> record = planner_.Claim(outer, index);
    // A failed open in read-ahead is returned just as a failed open here would be.
    if (record && record->openError != 0) return record->openError;
    const bool readAhead = record != nullptr;
    if (!readAhead) {
        record = std::make_unique<DirectoryRecord>(
            &outer, index, SysString(outer.batch.realNames, entry.realOffset, entry.realLength));
        int error = 0;
        DirectoryAddress address;
        address.parent = HandleOf(outer, error);
        if (error != 0) return error;
        // path_ already ends with a separator, so "a/" and the name "b" give "a/b/", where the
        // delimiter is a slash.
        address.path =
            kOpensByPath ? path_ + record->name + static_cast<SysString::value_type>(PathDelim) : record->name;
        FileIdentity id;
        bool identified = false;
        if ((error = Open(address, record->handle, id, identified)) != 0) return error;
        if (entry.mayLeadBack && !identified) identified = IdentityAtPath(address.path, id);
        record->identity = id;
        record->identified = identified;
    }
    // The directories on the path need their identities before ByIdentity can compare this one
    // with them.
    if (entry.mayLeadBack) IdentifyPath();
    int target = -1;
    const Verdict verdict = rule_.ByIdentity(*record, target);
    if (verdict == Verdict::kLoop || verdict == Verdict::kOtherDevice) {
        // The record is destroyed on return, so what the planner holds for its children has to go
        // first.
        planner_.DropChildren(*record, kNone);
        loopDepth = target;
        if (verdict == Verdict::kOtherDevice) why = Unentered::kOtherDevice;
        return verdict == Verdict::kLoop ? kFindLoop : kFindNoMore;
    }
    if (readAhead) {
        if (stats_) ++stats_->directoriesReadAhead;
    } else {
        // Reading waits until the verdict, so a directory opened here that is a loop or on another
        // device is never read.
        ReadMore(*record, kBatchBytes);
        NoteBatch(*record);
        order_.Complete(*record);
    }
    if (record->identified) Identify(*record, record->identity);
    // The parent is done with its handle once its last subdirectory is open.
    if (!NeedsHandle(outer, true, options_.ReadsContents())) ReleaseHandle(outer);
    out = std::move(record);
    return 0;
}

// The entry returned lies inside record's batch, so it is good only until a later call replaces
// that batch.
const BatchEntry* Walk::NextEntry(DirectoryRecord& record, int& status) {
    for (;;) {
        while (record.next < record.batch.entries.size()) {
            const std::size_t index = record.next++;
            const BatchEntry& entry = record.batch.entries[index];
            if (rule_.LeftOut(record.batch, entry)) continue;
            // Set before NeedsHandle, which takes the current entry into account; false tells it
            // that the entry's subdirectory is not open yet.
            record.current = index;
            if (!NeedsHandle(record, false, options_.ReadsContents())) ReleaseHandle(record);
            return &entry;
        }
        record.current = kNone;
        // Children are known by their index in this batch, so they are dropped before another
        // batch reuses the indexes.
        planner_.DropChildren(record, kNone);
        if (record.atEnd || !record.handle) {
            ReleaseHandle(record);
            // A read error comes out only after the entries read before it, and once: the exchange
            // clears it, so the next call gives kFindNoMore.
            status = record.readError != 0 ? std::exchange(record.readError, 0) : kFindNoMore;
            return nullptr;
        }
        // The new batch may be empty or wholly left out; the loop then goes round again instead of
        // taking that for the end.
        ReadNextBatch(record);
    }
}

// Every entry held was handed out: the next batch takes their place.
void Walk::ReadNextBatch(DirectoryRecord& record) {
    record.batch.Clear();
    // With 100 entries handed out and 40 in the new batch, an old next of 100 would make the new
    // batch look used up.
    record.next = 0;
    record.nextCandidate = 0;
    record.nearSkipped = false;
    ReadMore(record, kBatchBytes);
    NoteBatch(record);
    planner_.BatchRead(record);
    SubmitAhead();
}

void Walk::SubmitAhead() {
    if (options_.hooks && options_.hooks->beforeSubmit) options_.hooks->beforeSubmit();
    // The deepest directory entered is passed, or null while none has been.
    planner_.Submit(stack_.empty() ? nullptr : stack_.back(), path_);
}

}  // namespace enumeration
