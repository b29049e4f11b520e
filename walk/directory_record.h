#pragma once
// The walk's record of one directory (walk_state.h tells the model).
#include "platform/fs/directory_source.h"
#include "walk/handle_cache.h"
#include "walk/read_ahead.h"
#include "walk/read_request.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace enumeration {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// One directory the walk knows of: one it is in (on its stack), or one it has
// asked read-ahead for (a request). Made, changed and freed by the walk's
// thread only: what a worker reads travels in the request's job (job), never
// in the record's own fields.
struct DirectoryRecord final : CachedLevel {
    DirectoryRecord(DirectoryRecord* enclosing, std::size_t entry, SysString ownName)
        : parent(enclosing), entryIndex(entry), depth(enclosing ? enclosing->depth + 1 : 0), name(std::move(ownName)) {}

    DirectoryRecord* const parent;  // null at the root
    const std::size_t entryIndex;   // the entry of the parent's batch that names it
    const int depth;
    const SysString name;           // in the parent; the root: its path

    // What the walk has of the directory (its handle is CachedLevel::handle).
    FileIdentity identity;
    bool identified = false;
    EntryBatch batch;                      // one batch at a time, or all of it (ordered, or given up)
    std::size_t next = 0;                  // on the stack: the next entry to hand out
    std::size_t current = kNone;           // on the stack: the entry handed out last
    std::size_t lastSubdirectory = kNone;  // of the batch
    bool atEnd = false;
    int readError = 0;     // reported after the entries read before it
    bool ordered = false;  // its entries are all read and in the options' order

    // Its place on the walk's path and in the loop table.
    bool onStack = false;
    bool inLoopTable = false;  // its identity stands for it in the table
    bool identityLookedUp = false;
    std::size_t pathLength = 0;  // where directories are opened by path: its own in the walk's path

    // A request: the job until its result is taken in, the handle promised
    // to it until then, and what the result said.
    std::unique_ptr<ReadJob> job;
    Reservation reservation;
    SysString fullPath;        // where opened by path: its full path, with a separator
    int openError = 0;
    bool leftToWalk = false;
    std::size_t bytesAhead = 0;  // its batch's bytes in read-ahead's budget, until the walk enters it

    // Read-ahead's: its requests for subdirectories, in entry order (those
    // before firstChild were claimed or passed); each pins it.
    std::vector<std::unique_ptr<DirectoryRecord>> children;
    std::size_t firstChild = 0;
    std::size_t nextCandidate = 0;  // entries before it were submitted or passed
    bool nearSkipped = false;       // the batch's first subdirectory was left to the walk
    bool inFrontier = false;        // among read-ahead's sources of requests
    ReadAheadOrder order;           // a request: its place in the order of reading

    bool HasChildren() const { return firstChild < children.size(); }
    DirectoryRecord& FirstChild() { return *children[firstChild]; }
    void AddChild(std::unique_ptr<DirectoryRecord> child) {
        children.push_back(std::move(child));
        Pin();
    }
    std::unique_ptr<DirectoryRecord> TakeFirstChild() {
        std::unique_ptr<DirectoryRecord> first = std::move(children[firstChild++]);
        if (firstChild == children.size()) {
            children.clear();
            firstChild = 0;
        }
        Unpin();
        return first;
    }

private:
    // Its handle is given up: the rest of its entries are read into memory first.
    void BeforeGiveUp() override;
};

// Reads the directory's next entries into its batch, up to `bytes`.
void ReadMore(DirectoryRecord& record, std::size_t bytes);
// Notes where the batch's last subdirectory is.
void NoteBatch(DirectoryRecord& record);
// Notes what a read of the directory's entries returned: its end, or an error.
void NoteReadStatus(DirectoryRecord& record, int status);

}  // namespace enumeration
