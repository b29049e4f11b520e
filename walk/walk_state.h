#pragma once
// The state of one walk, shared by its enumerations (find.cpp), and the
// model they follow.
//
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
//
// The walk's methods, by job: walk_stack.cpp (the stack and identities),
// walk_handles.cpp (open handles), walk_read_ahead.cpp (what is read ahead),
// walk_options.cpp (names left out, devices, order).
#include "walk/directory_record.h"
#include "walk/find.h"
#include "platform/text/glob.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace enumeration {

class Walk {
public:
    Walk(NameEncoding names, const WalkOptions& walkOptions)
        : options(walkOptions), ignored(options.ignore), stats(walkOptions.statistics), handleLimit(DirectoryHandleLimit()) {
        reading.names = names;
        reading.followLinks = options.followLinks;
        reading.linkTargets = options.linkTargets && !options.followLinks;
        reading.allRealNames = options.sortByName && !kNamesAreBytes;
        reading.details = options.sizes || options.times;
        if (options.readAheadWorkers > 0) {
            readAhead = std::make_unique<ReadAhead>(options.readAheadWorkers);
            if (readAhead->Workers() == 0) readAhead.reset();
        }
    }

    const WalkOptions options;
    const GlobSet ignored;  // options.ignore, matched together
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
    // The walk has entered record (now on its stack): what it holds is
    // submitted, its own requests first.
    void StartListing(DirectoryRecord& record);
    void Drop(std::unique_ptr<DirectoryRecord> record);
    void DropChildren(DirectoryRecord& record, std::size_t before);
    std::unique_ptr<DirectoryRecord> Claim(DirectoryRecord& parent, std::size_t index);

    int OpenTracked(const DirectoryAddress& address, SysDirectoryPtr& out, FileIdentity& id, bool& identified,
                    const DirectoryRecord* keep);
    bool GiveUpOneHandle(const DirectoryRecord* keep);
    void ReleaseHandle(DirectoryRecord& record);
    const SysDirectory* HandleOf(DirectoryRecord& record, int& error);
};

// Whether the record still needs its handle: to read on, for requests that
// open relative to it, or to open a subdirectory still to come.
// currentOpened: the subdirectory the current entry names, if any, is open.
bool NeedsHandle(const DirectoryRecord& record, bool currentOpened);

}  // namespace enumeration
