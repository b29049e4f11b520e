/*
 * Does a worker's half of a read-ahead: opens the directory, reads one batch and leaves the
 * outcome, failures included, in the job's result.
 */
#include "walk/read_request.h"

#include <new>

namespace enumeration {

void ReadJob::Run() noexcept {
    ReadResult& result = result_;
    try {
        result.openError =
            OpenDirectory(request_.address, *request_.options, result.directory, result.identity, result.identified);
        if (result.openError != 0) {
            result.leftToWalk = IsOutOfHandles(result.openError);
            return;
        }
        if (request_.wantIdentity && !result.identified)
            result.identified = IdentityAtPath(request_.address.path, result.identity);
        result.readStatus = ReadEntries(*result.directory, result.batch, kBatchBytes);
        result.bytes = result.batch.HeldBytes();
        // The planner later subtracts result.bytes, so both change together; an earlier exit
        // leaves both untouched.
        request_.bytesAhead->fetch_add(result.bytes, std::memory_order_relaxed);
    } catch (const std::bad_alloc&) {
        // The walk reads it itself, and meets the same fate or not.
        result.directory.reset();
        // openError may still be 0 here: this flag alone keeps TakeIn from using a half-filled
        // batch.
        result.leftToWalk = true;
    }
}

}  // namespace enumeration
