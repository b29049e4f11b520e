// The enumeration of a walk, the same on every platform: the directory
// source (directory_source.h) supplies the system calls.
//
// One Walk is shared by the enumerations of one walk. Its thread alone makes
// and frees directory records, keeps the stack of the directories it is in,
// their open handles and their identities, and decides what read-ahead
// workers read (read_ahead.h). A record holds one batch of its directory's
// entries at a time: memory is bounded by the depth of the tree, a batch a
// level, and read-ahead's fixed budget.
//
// Read-ahead: the walk submits the directories it will enter next as
// requests to open and read a first batch, within a budget. First the
// subdirectories in the batches of the directories it is in, deepest first
// and each directory's in entry order: exactly the order it will enter them.
// Then, once a request has been read, its own subdirectories, after those;
// so the reads run ahead into the subtrees to come, roughly in the order the
// walk will come to them. A request's subdirectories are opened relative to
// it on POSIX, so it keeps its handle while they are in flight. When the walk
// comes to a subdirectory it claims its request: read already, it goes on
// from there; not started, it opens the directory itself; being read, it
// waits. Either way it sees the same entries in the same order.
//
// Handles: every open directory costs one, and a deep tree needs one a level.
// Under the walk's limit (and whenever the system refuses one), the least
// recently used directory gives its handle up: in a depth-first walk that is
// the shallowest one open, other than those pinned (the directory being
// listed, and parents of requests in flight). It reads the rest of its
// entries into memory first; if the walk later needs it to open a
// subdirectory, it is opened again, name by name from the nearest directory
// still open, and checked to be the same directory. Requests take handles
// only while some are to spare: when they run short, the walk submits less.
//
// Loops: the identities of the directories on the walk's path are kept in a
// hash table, so a directory that leads back up the tree is found in
// constant time. Where identities cost a call of their own (Windows), they
// are looked up only when an entry may lead back (a link), each directory's
// at most once.
#include "platform/fs/find.h"

#include "platform/fs/directory_source.h"
#include "platform/fs/read_ahead.h"
#include "platform/text/glob.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <map>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// What one read takes: the entries and names of a batch fill about this much.
constexpr std::size_t kBatchBytes = 32 * 1024;
// Read-ahead's budget: requests submitted and not yet claimed, and the bytes
// their batches hold. A worker reads one batch, so the bytes held stay under
// kMaxBytesAhead plus a batch for each worker.
constexpr std::size_t kMaxRequests = 512;
constexpr std::size_t kMaxBytesAhead = 4 * 1024 * 1024;
// Entries the walk hands out too fast for a worker to read the directory
// after them first.
constexpr std::size_t kNearEntries = 64;
// Requests kept for the subdirectories of directories the walk is in: those
// of requests take the rest of the budget.
constexpr std::size_t kStackReserve = 64;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// One directory the walk knows of: one it is in (on its stack), or one it has
// submitted to read-ahead. Made and freed by the walk's thread only. From
// Submit until the walk claims it, the fields under "read" belong to the
// worker that reads it.
struct DirectoryRecord final : ReadAheadJob {
    DirectoryRecord(DirectoryRecord* enclosing, std::size_t entry, SysString ownName)
        : parent(enclosing), entryIndex(entry), depth(enclosing ? enclosing->depth + 1 : 0), name(std::move(ownName)) {}
    ~DirectoryRecord() override {
        if (bytesAhead) bytesAhead->fetch_sub(bytes, std::memory_order_relaxed);
    }

    // Opens the directory and reads its first batch, on a worker.
    void Run() noexcept override {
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

    DirectoryRecord* const parent;  // null at the root
    const std::size_t entryIndex;   // the entry of the parent's batch that names it
    const int depth;
    const SysString name;           // in the parent; the root: its path

    // What a worker needs, set before it is submitted.
    DirectoryAddress address;
    const ReadOptions* readOptions = nullptr;  // the walk's, which outlives its workers
    bool wantIdentity = false;
    std::atomic<std::size_t>* bytesAhead = nullptr;

    // Read.
    SysDirectoryPtr directory;  // null when read to its end, or given up
    FileIdentity identity;
    bool identified = false;
    EntryBatch batch;
    int openError = 0;
    int readStatus = 0;
    bool leftToWalk = false;  // no handle or memory to be had: the walk opens it itself
    std::size_t bytes = 0;

    // The walk's.
    bool onStack = false;
    bool inOpenSet = false;  // its identity stands for it in the walk's table
    bool identityLookedUp = false;
    std::size_t pathLength = 0;  // where directories are opened by path: its own in the walk's path
    std::size_t next = 0;         // on the stack: the next entry to hand out
    std::size_t current = kNone;  // on the stack: the entry handed out last
    std::size_t lastSubdirectory = kNone;  // of the batch
    bool atEnd = false;
    int readError = 0;  // reported after the entries read before it
    // Submitted subdirectories, in entry order; those before firstChild were
    // claimed or passed.
    std::vector<std::unique_ptr<DirectoryRecord>> children;
    std::size_t firstChild = 0;
    std::size_t nextCandidate = 0;  // entries before it were submitted or passed
    bool nearSkipped = false;       // the batch's first subdirectory was left to the walk
    bool inFrontier = false;        // among the walk's sources of requests
    bool noted = false;             // a request: the walk has taken in what it read
    bool ordered = false;           // its entries are all read and in the options' order
    ReadAheadOrder order;           // a request: its place in the order of reading

    bool HasChildren() const { return firstChild < children.size(); }
    DirectoryRecord& FirstChild() { return *children[firstChild]; }
    std::unique_ptr<DirectoryRecord> TakeFirstChild() {
        std::unique_ptr<DirectoryRecord> first = std::move(children[firstChild++]);
        if (firstChild == children.size()) {
            children.clear();
            firstChild = 0;
        }
        return first;
    }
};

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

class Walk {
public:
    Walk(NameEncoding names, const WalkOptions& walkOptions)
        : options(walkOptions), stats(walkOptions.statistics), handleLimit(DirectoryHandleLimit()) {
        reading.names = names;
        reading.followLinks = options.followLinks;
        reading.allRealNames = options.sortByName && !kNamesAreBytes;
        if (options.readAheadWorkers > 0) {
            readAhead = std::make_unique<ReadAhead>(options.readAheadWorkers);
            if (readAhead->Workers() == 0) readAhead.reset();
        }
    }

    const WalkOptions options;
    ReadOptions reading;  // how every directory of the walk is read
    WalkStatistics* const stats;
    FileIdentity rootIdentity;  // with oneFileSystem: the device subdirectories must share
    bool rootIdentified = false;
    std::size_t handleLimit;
    std::size_t handles = 0;  // held by records on the stack, and reserved by requests
    std::size_t inFlight = 0; // requests submitted and not yet claimed or dropped
    std::atomic<std::size_t> bytesAhead{0};
    // Declared after what its workers touch, so they end first.
    std::unique_ptr<ReadAhead> readAhead;

    std::vector<DirectoryRecord*> stack;     // the directories the walk is in, the root first
    std::vector<DirectoryRecord*> frontier;  // on the stack, with subdirectories to submit, deepest last
    std::map<ReadAheadOrder, DirectoryRecord*> ahead;  // read ahead, with subdirectories to submit
    std::uint64_t sequence = 0;              // for the requests' order
    SysString path;                          // where opened by path: the deepest one's, with a separator
    std::unordered_map<FileIdentity, int, FileIdentityHash> openAt;  // identity -> depth
    std::size_t identifiedLevels = 0;  // the stack's levels whose identities were looked up

    void Push(DirectoryRecord& record);
    void Pop(DirectoryRecord& record);
    void Identify(DirectoryRecord& record, const FileIdentity& id);
    int LoopTarget(const FileIdentity& id) const;
    void IdentifyStack();

    bool IsCandidate(const DirectoryRecord& record, const BatchEntry& entry) const;
    bool Ignored(const DirectoryRecord& record, const BatchEntry& entry) const;
    bool NamesAreUtf8() const { return reading.names == NameEncoding::kUtf8 || kNamesAreBytes; }
    bool OnAnotherDevice(bool identified, const FileIdentity& id) const;
    void Order(DirectoryRecord& record) const;
    void Complete(DirectoryRecord& record);
    void AddToFrontier(DirectoryRecord& record);
    bool Ordered() const { return options.sortByName || options.directoriesFirst; }
    bool NoteRequestRead(DirectoryRecord& record);
    void NoteRead(DirectoryRecord& record);
    void SubmitAhead();
    void Drop(std::unique_ptr<DirectoryRecord> record);
    void DropChildren(DirectoryRecord& record, std::size_t before);
    std::unique_ptr<DirectoryRecord> Claim(DirectoryRecord& parent, std::size_t index);

    int OpenTracked(const DirectoryAddress& address, SysDirectoryPtr& out, FileIdentity& id, bool& identified,
                    const DirectoryRecord* keep);
    bool GiveUpOneHandle(const DirectoryRecord* keep);
    void ReleaseHandle(DirectoryRecord& record);
    const SysDirectory* HandleOf(DirectoryRecord& record, int& error);
};

void Walk::Push(DirectoryRecord& record) {
    stack.push_back(&record);
    record.onStack = true;
    if (kOpensByPath) {
        if (record.parent) {
            path.resize(record.parent->pathLength);
            path += record.name;
            path += static_cast<SysString::value_type>(PathDelim);
        } else {
            path = record.name;
        }
        record.pathLength = path.size();
    }
}

void Walk::Pop(DirectoryRecord& record) {
    assert(!stack.empty() && stack.back() == &record);
    stack.pop_back();
    if (kOpensByPath && record.parent) path.resize(record.parent->pathLength);
    if (identifiedLevels > stack.size()) identifiedLevels = stack.size();
    if (record.inOpenSet) openAt.erase(record.identity);
    if (record.inFrontier) {
        assert(frontier.back() == &record);
        frontier.pop_back();
        record.inFrontier = false;
    }
    if (record.HasChildren()) DropChildren(record, kNone);
    if (record.directory) --handles;
}

void Walk::Identify(DirectoryRecord& record, const FileIdentity& id) {
    record.identity = id;
    record.identityLookedUp = true;
    record.inOpenSet = openAt.emplace(id, record.depth).second;
}

// The depth of the open directory with this identity, or -1.
int Walk::LoopTarget(const FileIdentity& id) const {
    const auto found = openAt.find(id);
    return found == openAt.end() ? -1 : found->second;
}

// Looks up the identities of the directories on the walk's path that have
// none yet: each once while it is open.
void Walk::IdentifyStack() {
    for (; identifiedLevels < stack.size(); ++identifiedLevels) {
        DirectoryRecord& level = *stack[identifiedLevels];
        if (level.identityLookedUp) continue;
        level.identityLookedUp = true;
        FileIdentity id;
        if (IdentityAtPath(path.substr(0, level.pathLength), id)) Identify(level, id);
    }
}

bool Walk::IsCandidate(const DirectoryRecord& record, const BatchEntry& entry) const {
    return (entry.attr & faDirectory) && !entry.dotOrDotDot && !Ignored(record, entry) &&
           (options.maxDepth <= 0 || record.depth + 1 < options.maxDepth);
}

bool Walk::Ignored(const DirectoryRecord& record, const BatchEntry& entry) const {
    if (options.ignore.empty()) return false;
    const std::string_view name(record.batch.names.data() + entry.nameOffset, entry.nameLength);
    for (const std::string& pattern : options.ignore)
        if (GlobMatches(pattern, name, NamesAreUtf8())) return true;
    return false;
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

void Walk::AddToFrontier(DirectoryRecord& record) {
    if (!readAhead || record.inFrontier || record.lastSubdirectory == kNone ||
        record.depth + 2 >= MaxDirectoryDepth())
        return;
    // Only the directory being listed reads a batch, or is entered: the
    // deepest there is.
    assert(frontier.empty() || frontier.back()->depth < record.depth);
    record.inFrontier = true;
    frontier.push_back(&record);
}

// Takes in what a request read, once: false when it could not be read.
bool Walk::NoteRequestRead(DirectoryRecord& record) {
    const bool usable = record.openError == 0 && !record.leftToWalk;
    if (!record.noted && usable) {
        NoteReadStatus(record, record.readStatus);
        // An order needs the whole directory: one read only in part is
        // completed and ordered when the walk comes to it.
        if (record.atEnd) Order(record);
        NoteBatch(record);
    }
    record.noted = true;
    return usable;
}

// A request has been read: its subdirectories may be read ahead too, unless
// it leads back to a directory the walk is in, or to one read ahead above it
// (a loop the walk has not come to yet).
void Walk::NoteRead(DirectoryRecord& record) {
    if (!NoteRequestRead(record)) return;
    if (record.lastSubdirectory == kNone || record.depth + 2 >= MaxDirectoryDepth()) return;
    if ((Ordered() && !record.atEnd) || OnAnotherDevice(record.identified, record.identity)) return;
    if (record.identified) {
        if (LoopTarget(record.identity) >= 0) return;
        for (const DirectoryRecord* above = record.parent; above && !above->onStack; above = above->parent)
            if (above->identified && above->identity == record.identity) return;
    }
    record.inFrontier = true;
    ahead.emplace(record.order, &record);
}

void Walk::SubmitAhead() {
    if (!readAhead) return;
    std::vector<ReadAheadJob*> finished;
    readAhead->TakeFinished(finished);
    for (ReadAheadJob* job : finished) NoteRead(static_cast<DirectoryRecord&>(*job));

    std::vector<std::pair<ReadAheadJob*, ReadAheadOrder>> round;
    while (inFlight < kMaxRequests && handles + 1 < handleLimit &&
           bytesAhead.load(std::memory_order_relaxed) < kMaxBytesAhead) {
        const bool fromStack = !frontier.empty();
        if (!fromStack && (ahead.empty() || inFlight + kStackReserve >= kMaxRequests)) break;
        DirectoryRecord& record = fromStack ? *frontier.back() : *ahead.begin()->second;
        const std::size_t firstCandidate = std::max(record.nextCandidate, record.next);
        std::size_t index = firstCandidate;
        while (index < record.batch.entries.size() && !IsCandidate(record, record.batch.entries[index])) ++index;
        // Where subdirectories open relative to their parent, one that gave
        // its handle up leaves them to the walk.
        if (index >= record.batch.entries.size() || (!kOpensByPath && !record.directory)) {
            record.nextCandidate = index;
            record.inFrontier = false;
            if (fromStack)
                frontier.pop_back();
            else
                ahead.erase(ahead.begin());
            continue;
        }
        record.nextCandidate = index + 1;
        // The subdirectory the walk enters next, with few entries before it,
        // is the walk's own: it would wait for a worker's read as long as it
        // takes to read it itself, and pay the hand-over on top. So is the
        // first of a directory read ahead: the walk enters it as soon as it
        // enters that directory.
        if (&record == stack.back() && index - record.next < kNearEntries && !record.nearSkipped) {
            record.nearSkipped = true;
            continue;
        }
        const BatchEntry& entry = record.batch.entries[index];
        auto child = std::make_unique<DirectoryRecord>(
            &record, index, SysString(record.batch.realNames, entry.realOffset, entry.realLength));
        child->address.parent = record.directory.get();
        if (kOpensByPath) {
            child->address.path = fromStack ? path.substr(0, record.pathLength) : record.address.path;
            child->address.path += child->name;
            child->address.path += static_cast<SysString::value_type>(PathDelim);
        } else {
            child->address.path = child->name;
        }
        child->readOptions = &reading;
        child->wantIdentity = entry.mayLeadBack;
        child->bytesAhead = &bytesAhead;
        // Deeper directories of the walk's first, each's in entry order; a
        // request's subdirectories right after it, before its next sibling.
        child->order = fromStack ? ReadAheadOrder{-child->depth, ++sequence, 0}
                                 : ReadAheadOrder{record.order.rank, record.order.group, ++sequence};
        round.emplace_back(child.get(), child->order);
        record.children.push_back(std::move(child));
        ++inFlight;
        ++handles;
    }
    readAhead->Submit(round);
}

// Lets go of a request the walk will not enter: its own requests first (they
// may be opened relative to it), then itself, waiting if it is being read.
void Walk::Drop(std::unique_ptr<DirectoryRecord> record) {
    DropChildren(*record, kNone);
    readAhead->Claim(*record);
    if (record->inFrontier) ahead.erase(record->order);
    --inFlight;
    --handles;
}

// Drops the record's requests for entries before `before` (all with kNone):
// the walk passed them by.
void Walk::DropChildren(DirectoryRecord& record, std::size_t before) {
    while (record.HasChildren() && record.FirstChild().entryIndex < before) Drop(record.TakeFirstChild());
}

// The request for the subdirectory at index of parent (on the stack), read
// and ready to be entered; null when there is none, or it was left to the
// walk.
std::unique_ptr<DirectoryRecord> Walk::Claim(DirectoryRecord& parent, std::size_t index) {
    if (!parent.HasChildren()) return nullptr;
    DropChildren(parent, index);
    if (!parent.HasChildren() || parent.FirstChild().entryIndex != index) return nullptr;
    std::unique_ptr<DirectoryRecord> record = parent.TakeFirstChild();
    --inFlight;
    const bool ran = readAhead->Claim(*record);
    if (record->inFrontier) {
        ahead.erase(record->order);
        record->inFrontier = false;
    }
    if (!ran || record->leftToWalk) {
        DropChildren(*record, kNone);
        --handles;  // reserved, never taken
        return nullptr;
    }
    NoteRequestRead(*record);
    Complete(*record);
    // Its batch is the walk's now, no longer read-ahead's.
    bytesAhead.fetch_sub(record->bytes, std::memory_order_relaxed);
    record->bytes = 0;
    return record;
}

// Opens a directory, giving handles up while the system has none to spare.
int Walk::OpenTracked(const DirectoryAddress& address, SysDirectoryPtr& out, FileIdentity& id, bool& identified,
                      const DirectoryRecord* keep) {
    while (handles >= handleLimit && GiveUpOneHandle(keep)) {
    }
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

}  // namespace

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
    DirectoryRecord& listed = *rec.FindHandle->record;
    if (walk->readAhead) {
        // Its requests are now for a directory the walk is in.
        for (std::size_t i = listed.firstChild; i < listed.children.size(); ++i) {
            DirectoryRecord& child = *listed.children[i];
            const ReadAheadOrder order{-child.depth, ++walk->sequence, 0};
            if (child.inFrontier) {
                walk->ahead.erase(child.order);
                walk->ahead.emplace(order, &child);
            }
            child.order = order;
            walk->readAhead->Reorder(child, order);
        }
    }
    walk->AddToFrontier(listed);
    walk->SubmitAhead();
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
    // Listed, not entered.
    if (walk.options.maxDepth > 0 && outer.depth + 1 >= walk.options.maxDepth) return kFindNoMore;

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

bool AttrPassesMask(int entryAttr, int mask) {
    const int excluded = ~mask & (faHidden | faSysFile | faVolumeID | faDirectory);
    return (entryAttr & excluded) == 0;
}
