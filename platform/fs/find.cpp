// The enumeration of a walk, the same on every platform: the directory
// source (directory_source.h) supplies the system calls.
//
// One Walk is shared by the enumerations of one walk. Its thread alone
// makes and frees directory records, keeps the stack of the directories it is
// in, their open handles and their identities, and decides what read-ahead
// workers read (read_ahead.h). A record holds one batch of its directory's
// entries at a time: memory is bounded by the depth of the tree, a batch a
// level, and read-ahead's fixed budget.
//
// Read-ahead: the subdirectories in the batches of the directories the walk
// is in are, deepest first and each directory's in entry order, exactly the
// next directories the walk will enter. The walk submits the first of them,
// within the budget, as requests: open the directory (relative to its pinned
// parent on POSIX, by path on Windows), and read its first batch. When the
// walk comes to a subdirectory it claims its request: read already, it goes
// on from there; not started, it opens the directory itself; being read, it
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

#include <atomic>
#include <cassert>
#include <deque>
#include <limits>
#include <new>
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

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

class Walk;

// A subdirectory handed to a read-ahead worker: open it, read its first batch.
struct DirectoryRequest final : ReadAheadJob {
    DirectoryRequest(std::size_t entry, DirectoryAddress where, NameEncoding names, bool identify,
                     std::atomic<std::size_t>& held)
        : entryIndex(entry), address(std::move(where)), encoding(names), wantIdentity(identify), bytesAhead(held) {}
    ~DirectoryRequest() override { bytesAhead.fetch_sub(bytes, std::memory_order_relaxed); }

    void Run() noexcept override {
        try {
            openError = OpenDirectory(address, encoding, directory, identity, identified);
            if (openError != 0) {
                leftToWalk = IsOutOfHandles(openError);
                return;
            }
            if (wantIdentity && !identified) identified = IdentityAtPath(address.path, identity);
            readStatus = ReadEntries(*directory, batch, kBatchBytes);
            bytes = batch.HeldBytes();
            bytesAhead.fetch_add(bytes, std::memory_order_relaxed);
        } catch (const std::bad_alloc&) {
            // The walk reads it itself, and meets the same fate or not.
            directory.reset();
            leftToWalk = true;
        }
    }

    // Set by the walk before it submits the request.
    const std::size_t entryIndex;  // the entry of the parent's batch that names it
    const DirectoryAddress address;
    const NameEncoding encoding;
    const bool wantIdentity;
    std::atomic<std::size_t>& bytesAhead;
    // The result, the worker's until the walk claims it.
    SysDirectoryPtr directory;
    FileIdentity identity;
    bool identified = false;
    EntryBatch batch;
    int openError = 0;
    int readStatus = 0;
    bool leftToWalk = false;  // no handle or memory to be had: the walk opens it itself
    std::size_t bytes = 0;
};

}  // namespace

// One directory of a walk: the root, or one the walk has entered.
struct FindState {
    FindState(std::shared_ptr<Walk> owner, FindState* enclosing, SysString ownName);
    ~FindState();
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;

    const std::shared_ptr<Walk> walk;
    FindState* const parent;  // null at the root
    const int depth;
    const SysString name;     // in the parent; the root: its path
    std::size_t pathLength = 0;  // where directories are opened by path: its own in the walk's path
    int mask = faAnyFile;

    SysDirectoryPtr directory;  // null when read to its end, or given up
    FileIdentity identity;
    enum class Identified { kNotYet, kYes, kUnavailable } identified = Identified::kNotYet;
    bool inOpenSet = false;  // its identity stands for it in the walk's table

    EntryBatch batch;
    std::size_t next = 0;        // the next entry to hand out
    std::size_t current = kNone; // the entry handed out last
    std::size_t lastSubdirectory = kNone;  // of the batch
    bool atEnd = false;
    int readError = 0;  // reported after the entries read before it

    std::size_t nextCandidate = 0;  // entries before it were submitted or passed
    std::deque<std::unique_ptr<DirectoryRequest>> requests;  // submitted, in entry order
    bool inFrontier = false;
};

namespace {

void NoteBatch(FindState& record) {
    record.lastSubdirectory = kNone;
    for (std::size_t i = record.batch.entries.size(); i-- > 0;) {
        const BatchEntry& entry = record.batch.entries[i];
        if ((entry.attr & faDirectory) && !entry.dotOrDotDot) {
            record.lastSubdirectory = i;
            break;
        }
    }
}

void NoteReadStatus(FindState& record, int status) {
    if (status == 0) return;
    record.atEnd = true;
    if (status > 0) record.readError = status;
}

class Walk {
public:
    Walk(NameEncoding names, int workers, WalkStatistics* statistics)
        : encoding(names), stats(statistics), handleLimit(DirectoryHandleLimit()) {
        if (workers > 0) {
            readAhead = std::make_unique<ReadAhead>(workers);
            if (readAhead->Workers() == 0) readAhead.reset();
        }
    }

    const NameEncoding encoding;
    WalkStatistics* const stats;
    std::size_t handleLimit;
    std::size_t handles = 0;  // held by records, and reserved by requests in flight
    std::size_t inFlight = 0;
    std::atomic<std::size_t> bytesAhead{0};
    // Declared after what its workers touch, so they end first.
    std::unique_ptr<ReadAhead> readAhead;

    std::vector<FindState*> stack;     // the directories the walk is in, the root first
    std::vector<FindState*> frontier;  // those with subdirectories to submit, deepest last
    SysString path;                    // where opened by path: the deepest one's, with a separator
    std::unordered_map<FileIdentity, int, FileIdentityHash> openAt;  // identity -> depth
    std::size_t identifiedLevels = 0;  // the stack's levels whose identities were looked up

    void Push(FindState& record);
    void Pop(FindState& record);
    void Identify(FindState& record, const FileIdentity& id);
    int LoopTarget(const FileIdentity& id);
    void IdentifyStack();

    bool IsCandidate(const FindState& record, std::size_t index) const;
    void AddToFrontier(FindState& record);
    void SubmitAhead();
    void Abandon(FindState& record, std::size_t before);

    int OpenTracked(const DirectoryAddress& address, SysDirectoryPtr& out, FileIdentity& id, bool& identified,
                    const FindState* keep);
    bool GiveUpOneHandle(const FindState* keep);
    void ReleaseHandle(FindState& record);
    const SysDirectory* HandleOf(FindState& record, int& error);
};

void Walk::Push(FindState& record) {
    stack.push_back(&record);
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

void Walk::Pop(FindState& record) {
    assert(!stack.empty() && stack.back() == &record);
    stack.pop_back();
    if (kOpensByPath && record.parent) path.resize(record.parent->pathLength);
    if (identifiedLevels > stack.size()) identifiedLevels = stack.size();
    if (record.inOpenSet) openAt.erase(record.identity);
    if (record.inFrontier) {
        assert(frontier.back() == &record);
        frontier.pop_back();
    }
    if (record.directory) --handles;
}

void Walk::Identify(FindState& record, const FileIdentity& id) {
    record.identity = id;
    record.identified = FindState::Identified::kYes;
    record.inOpenSet = openAt.emplace(id, record.depth).second;
}

// The depth of the open directory with this identity, or -1.
int Walk::LoopTarget(const FileIdentity& id) {
    const auto found = openAt.find(id);
    return found == openAt.end() ? -1 : found->second;
}

// Looks up the identities of the directories on the walk's path that have
// none yet: each once while it is open.
void Walk::IdentifyStack() {
    for (; identifiedLevels < stack.size(); ++identifiedLevels) {
        FindState& level = *stack[identifiedLevels];
        if (level.identified != FindState::Identified::kNotYet) continue;
        FileIdentity id;
        if (IdentityAtPath(path.substr(0, level.pathLength), id))
            Identify(level, id);
        else
            level.identified = FindState::Identified::kUnavailable;
    }
}

bool Walk::IsCandidate(const FindState& record, std::size_t index) const {
    const BatchEntry& entry = record.batch.entries[index];
    return (entry.attr & faDirectory) && !entry.dotOrDotDot && AttrPassesMask(entry.attr, record.mask);
}

void Walk::AddToFrontier(FindState& record) {
    if (!readAhead || record.inFrontier || record.depth + 2 >= MaxDirectoryDepth()) return;
    // Only the directory being listed reads a batch: the deepest there is.
    assert(frontier.empty() || frontier.back()->depth < record.depth);
    record.inFrontier = true;
    frontier.push_back(&record);
}

void Walk::SubmitAhead() {
    if (!readAhead) return;
    std::vector<std::pair<ReadAheadJob*, int>> round;
    while (!frontier.empty() && inFlight < kMaxRequests && handles + 1 < handleLimit &&
           bytesAhead.load(std::memory_order_relaxed) < kMaxBytesAhead) {
        FindState& record = *frontier.back();
        std::size_t index = std::max(record.nextCandidate, record.next);
        while (index < record.batch.entries.size() && !IsCandidate(record, index)) ++index;
        // Where subdirectories open relative to their parent, one that gave
        // its handle up leaves them to the walk.
        if (index >= record.batch.entries.size() || (!kOpensByPath && !record.directory)) {
            record.nextCandidate = index;
            record.inFrontier = false;
            frontier.pop_back();
            continue;
        }
        record.nextCandidate = index + 1;
        const BatchEntry& entry = record.batch.entries[index];
        DirectoryAddress address;
        address.parent = record.directory.get();
        if (kOpensByPath) address.path = path.substr(0, record.pathLength);
        address.path.append(record.batch.realNames, entry.realOffset, entry.realLength);
        if (kOpensByPath) address.path += static_cast<SysString::value_type>(PathDelim);
        record.requests.push_back(
            std::make_unique<DirectoryRequest>(index, std::move(address), encoding, entry.mayLeadBack, bytesAhead));
        round.emplace_back(record.requests.back().get(), record.depth + 1);
        ++inFlight;
        ++handles;
    }
    readAhead->Submit(round);
}

// Takes back the record's requests for entries before `before` (all with
// kNone): the walk passed them by.
void Walk::Abandon(FindState& record, std::size_t before) {
    while (!record.requests.empty() && record.requests.front()->entryIndex < before) {
        const std::unique_ptr<DirectoryRequest> request = std::move(record.requests.front());
        record.requests.pop_front();
        readAhead->Claim(*request);
        --inFlight;
        --handles;
    }
}

// Opens a directory, giving handles up while the system has none to spare.
int Walk::OpenTracked(const DirectoryAddress& address, SysDirectoryPtr& out, FileIdentity& id, bool& identified,
                      const FindState* keep) {
    while (handles >= handleLimit && GiveUpOneHandle(keep)) {
    }
    for (;;) {
        const int error = OpenDirectory(address, encoding, out, id, identified);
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
bool Walk::GiveUpOneHandle(const FindState* keep) {
    for (FindState* level : stack) {
        if (!level->directory || level == keep || level == stack.back() || !level->requests.empty()) continue;
        if (!level->atEnd) {
            // The rest of its entries, into memory.
            NoteReadStatus(*level, ReadEntries(*level->directory, level->batch, std::numeric_limits<std::size_t>::max()));
            NoteBatch(*level);
        }
        ReleaseHandle(*level);
        return true;
    }
    // Requests pin their parents and hold handles of their own: take them
    // all back; the walk reads those directories itself.
    bool freed = false;
    for (FindState* level : stack) {
        if (level->requests.empty()) continue;
        Abandon(*level, kNone);
        freed = true;
    }
    return freed;
}

void Walk::ReleaseHandle(FindState& record) {
    if (!record.directory) return;
    record.directory.reset();
    --handles;
}

// The open directory to open record's subdirectories relative to: opened
// anew, name by name from the nearest directory still open (or from the
// root's path), when it gave its handle up. Null with error set when it
// cannot be had.
const SysDirectory* Walk::HandleOf(FindState& record, int& error) {
    if (record.directory || kOpensByPath) return record.directory.get();
    std::vector<FindState*> down;
    FindState* anchor = &record;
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

}  // namespace

FindState::FindState(std::shared_ptr<Walk> owner, FindState* enclosing, SysString ownName)
    : walk(std::move(owner)), parent(enclosing), depth(enclosing ? enclosing->depth + 1 : 0), name(std::move(ownName)) {
    walk->Push(*this);
}

FindState::~FindState() {
    if (!requests.empty()) walk->Abandon(*this, kNone);
    walk->Pop(*this);
}

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

bool TSearchRec::IsDotOrDotDot() const {
    return FindHandle && FindHandle->current != kNone && FindHandle->batch.entries[FindHandle->current].dotOrDotDot;
}

namespace {

// Whether the record still needs its handle: to read on, for requests that
// open relative to it, or to open a subdirectory still to come.
// currentOpened: the subdirectory the current entry names, if any, is open.
bool NeedsHandle(const FindState& record, bool currentOpened) {
    if (!record.atEnd || !record.requests.empty()) return true;
    if (kOpensByPath || record.lastSubdirectory == kNone) return false;
    if (record.current == kNone) return record.next <= record.lastSubdirectory;
    return currentOpened ? record.current < record.lastSubdirectory : record.current <= record.lastSubdirectory;
}

// Hands out entries until one passes the mask; 0 when rec holds it.
int ReadMatching(TSearchRec& rec) {
    FindState& record = *rec.FindHandle;
    Walk& walk = *record.walk;
    for (;;) {
        while (record.next < record.batch.entries.size()) {
            const std::size_t index = record.next++;
            const BatchEntry& entry = record.batch.entries[index];
            if (!AttrPassesMask(entry.attr, record.mask)) continue;
            record.current = index;
            if (!NeedsHandle(record, false)) walk.ReleaseHandle(record);
            rec.Name.str().assign(record.batch.names, entry.nameOffset, entry.nameLength);
            rec.Attr = entry.attr;
            return 0;
        }
        record.current = kNone;
        if (!record.requests.empty()) walk.Abandon(record, kNone);
        if (record.atEnd || !record.directory) {
            walk.ReleaseHandle(record);
            return record.readError != 0 ? std::exchange(record.readError, 0) : kFindNoMore;
        }
        // Every entry held was handed out: the next batch takes their place.
        record.batch.Clear();
        record.next = 0;
        record.nextCandidate = 0;
        NoteReadStatus(record, ReadEntries(*record.directory, record.batch, kBatchBytes));
        NoteBatch(record);
        walk.AddToFrontier(record);
        walk.SubmitAhead();
    }
}

// Makes the record, its first batch read, rec's enumeration and hands out
// its first entry.
int StartEnumeration(std::unique_ptr<FindState> record, int attr, TSearchRec& rec) {
    record->mask = attr;
    NoteBatch(*record);
    Walk& walk = *record->walk;
    rec.FindHandle = std::move(record);
    walk.AddToFrontier(*rec.FindHandle);
    walk.SubmitAhead();
    const int result = ReadMatching(rec);
    if (result != 0) FindClose(rec);
    return result;
}

}  // namespace

int FindFirst(const SysPath& path, int attr, TSearchRec& rec, NameEncoding names, int readAheadWorkers,
              WalkStatistics* statistics) {
    FindClose(rec);
    auto walk = std::make_shared<Walk>(names, readAheadWorkers, statistics);
    DirectoryAddress address;
    address.path = RootPath(path);
    SysDirectoryPtr directory;
    FileIdentity id;
    bool identified = false;
    if (const int error = walk->OpenTracked(address, directory, id, identified, nullptr)) return error;
    auto record = std::make_unique<FindState>(walk, nullptr, std::move(address.path));
    record->directory = std::move(directory);
    if (identified) walk->Identify(*record, id);
    NoteReadStatus(*record, ReadEntries(*record->directory, record->batch, kBatchBytes));
    return StartEnumeration(std::move(record), attr, rec);
}

int FindFirst(TSearchRec& parent, int attr, TSearchRec& rec) {
    FindClose(rec);
    if (!parent.FindHandle || parent.FindHandle->current == kNone) return kFindNoMore;
    FindState& outer = *parent.FindHandle;
    Walk& walk = *outer.walk;
    const std::size_t index = outer.current;
    const BatchEntry entry = outer.batch.entries[index];
    SysString name(outer.batch.realNames, entry.realOffset, entry.realLength);

    // From here the directory, once open, counts among the walk's handles.
    SysDirectoryPtr directory;
    FileIdentity id;
    bool identified = false;
    EntryBatch batch;
    int readStatus = 0;
    bool readAhead = false;
    if (!outer.requests.empty()) {
        walk.Abandon(outer, index);
        if (!outer.requests.empty() && outer.requests.front()->entryIndex == index) {
            const std::unique_ptr<DirectoryRequest> request = std::move(outer.requests.front());
            outer.requests.pop_front();
            --walk.inFlight;
            const bool ran = walk.readAhead->Claim(*request);
            if (ran && !request->leftToWalk && request->openError != 0) {
                --walk.handles;
                return request->openError;
            }
            if (ran && !request->leftToWalk) {
                directory = std::move(request->directory);
                id = request->identity;
                identified = request->identified;
                batch = std::move(request->batch);
                readStatus = request->readStatus;
                readAhead = true;
            } else {
                --walk.handles;  // reserved, never taken
            }
        }
    }
    if (!readAhead) {
        int error = 0;
        DirectoryAddress address;
        address.parent = walk.HandleOf(outer, error);
        if (error != 0) return error;
        address.path = kOpensByPath ? walk.path + name + static_cast<SysString::value_type>(PathDelim) : name;
        if ((error = walk.OpenTracked(address, directory, id, identified, &outer)) != 0) return error;
        if (entry.mayLeadBack && !identified) identified = IdentityAtPath(address.path, id);
    }
    if (entry.mayLeadBack) {
        walk.IdentifyStack();
        const int target = identified ? walk.LoopTarget(id) : -1;
        if (target >= 0) {
            directory.reset();
            --walk.handles;
            rec.LoopDepth = target;
            return kFindLoop;
        }
    }

    auto record = std::make_unique<FindState>(outer.walk, &outer, std::move(name));
    record->directory = std::move(directory);
    if (identified) walk.Identify(*record, id);
    if (readAhead) {
        if (walk.stats) ++walk.stats->directoriesReadAhead;
        record->batch = std::move(batch);
        NoteReadStatus(*record, readStatus);
    } else {
        NoteReadStatus(*record, ReadEntries(*record->directory, record->batch, kBatchBytes));
    }
    // The parent is done with its handle once its last subdirectory is open.
    if (!NeedsHandle(outer, true)) walk.ReleaseHandle(outer);
    return StartEnumeration(std::move(record), attr, rec);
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
