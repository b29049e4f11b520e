#pragma once
// The walk's record of one directory (find.cpp, walk_state.h).
#include "platform/fs/directory_source.h"
#include "walk/read_ahead.h"

#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace enumeration {

// What one read takes: the entries and names of a batch fill about this much.
constexpr std::size_t kBatchBytes = 32 * 1024;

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
    void Run() noexcept override;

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

// Notes where the batch's last subdirectory is.
void NoteBatch(DirectoryRecord& record);
// Notes what a read of the directory's entries returned: its end, or an error.
void NoteReadStatus(DirectoryRecord& record, int status);

}  // namespace enumeration
