#pragma once
// What the walk asks a read-ahead worker to do, and what the worker hands
// back: two small messages, carried by one job.
//
// Ownership: the walk's thread makes the request and never changes it once
// the job is submitted. From Submit until the scheduler gives the job back
// (a claim, or TakeFinished), the result is the worker's that runs it; after
// that it is the walk's, which takes it in and frees the job.
#include "platform/fs/directory_source.h"
#include "walk/read_ahead.h"

#include <atomic>
#include <cstddef>
#include <utility>

namespace enumeration {

struct DirectoryRecord;

// What one read takes: the entries and names of a batch fill about this much.
constexpr std::size_t kBatchBytes = 32 * 1024;

// Open this directory and read its first batch.
struct ReadRequest {
    DirectoryAddress address;
    const ReadOptions* options = nullptr;  // the walk's, which outlives its workers
    bool wantIdentity = false;             // where it costs a call of its own (Windows)
    std::atomic<std::size_t>* bytesAhead = nullptr;  // read-ahead's budget: the batch's bytes are added
};

// What came of it.
struct ReadResult {
    SysDirectoryPtr directory;  // open, for the rest of its entries and its subdirectories
    FileIdentity identity;
    bool identified = false;
    EntryBatch batch;
    int openError = 0;
    int readStatus = 0;       // as ReadEntries returned it
    bool leftToWalk = false;  // no handle or memory to be had: the walk opens it itself
    std::size_t bytes = 0;    // added to the budget's count
};

class ReadJob final : public ReadAheadJob {
public:
    ReadJob(ReadRequest request, DirectoryRecord& asker) : record(asker), request_(std::move(request)) {}

    // Runs the request on a worker.
    void Run() noexcept override;
    ReadResult& Result() { return result_; }

    DirectoryRecord& record;  // the walk's: the record that asked (never touched by a worker)

private:
    const ReadRequest request_;
    ReadResult result_;
};

}  // namespace enumeration
