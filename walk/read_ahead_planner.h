#pragma once
// What the walk reads ahead of itself, and in what order.
//
// The planner submits the directories the walk will enter next as requests
// to open and read a first batch, within a budget. First the subdirectories
// in the batches of the directories the walk is in, deepest first and each
// directory's in entry order: exactly the order it will enter them. Then,
// once a request has been read, its own subdirectories, after those; so the
// reads run ahead into the subtrees to come, roughly in the order the walk
// will come to them. Which subdirectories are worth a request is the
// EnterRule's to say, as it says what the walk enters. A request's
// subdirectories are opened relative to it on POSIX, so it keeps its handle
// (pinned) while they are in flight. When the walk comes to a subdirectory it
// claims its request: read already, it goes on from there; not started, it
// opens the directory itself; being read, it waits. Either way it sees the
// same entries in the same order.
//
// Budget: at most kMaxRequests requests submitted and not yet entered,
// holding at most kMaxBytesAhead of entries, each with a handle reserved in
// the HandleCache, and only while it has room: when handles run short, the
// walk submits less.
//
// Ownership: the planner, its requests (records) and their jobs belong to the
// walk's thread; a job crosses to a worker only as read_request.h says.
#include "walk/directory_record.h"
#include "walk/enter_rule.h"
#include "walk/entry_order.h"
#include "walk/handle_cache.h"
#include "walk/read_ahead.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace enumeration {

class ReadAheadPlanner {
public:
    ReadAheadPlanner(int workers, const ReadOptions& reading, HandleCache& handles, const EnterRule& rule,
                     const EntryOrder& order);
    ReadAheadPlanner(const ReadAheadPlanner&) = delete;
    ReadAheadPlanner& operator=(const ReadAheadPlanner&) = delete;

    // The walk has entered record: its requests are now for a directory on
    // the walk's path, and what it holds may be submitted.
    void Entered(DirectoryRecord& record);
    // record (on the walk's stack, the deepest) has read a batch.
    void BatchRead(DirectoryRecord& record);
    // record leaves the walk's stack: its requests are dropped.
    void Leaving(DirectoryRecord& record);

    // Takes in what the workers have read and submits what the budget
    // allows. listed: the directory the walk lists; path: its path, where
    // directories are opened by path.
    void Submit(const DirectoryRecord* listed, const SysString& path);

    // The request for the subdirectory at index of parent (on the stack),
    // read and ready to be entered; null when there is none, or it was left
    // to the walk.
    std::unique_ptr<DirectoryRecord> Claim(DirectoryRecord& parent, std::size_t index);
    // Drops the record's requests for entries before `before` (all with
    // kNone): the walk passed them by.
    void DropChildren(DirectoryRecord& record, std::size_t before);
    // Drops every request of the levels given, waiting for those being read:
    // false when there were none.
    bool DropAll(const std::vector<DirectoryRecord*>& levels);

private:
    void Drop(std::unique_ptr<DirectoryRecord> record);
    bool TakeBack(DirectoryRecord& record);
    void TakeIn(DirectoryRecord& record);
    void NoteRead(DirectoryRecord& record);

    const ReadOptions& reading_;
    HandleCache& handles_;
    const EnterRule& rule_;
    const EntryOrder& order_;
    std::size_t inFlight_ = 0;  // requests submitted and not yet claimed or dropped
    std::atomic<std::size_t> bytesAhead_{0};
    std::vector<DirectoryRecord*> frontier_;              // on the stack, with subdirectories to submit, deepest last
    std::map<ReadAheadOrder, DirectoryRecord*> ahead_;  // read ahead, with subdirectories to submit
    std::uint64_t sequence_ = 0;                          // for the requests' order
    // Last: its workers end before what they touch.
    std::unique_ptr<ReadAhead> readAhead_;
};

}  // namespace enumeration
