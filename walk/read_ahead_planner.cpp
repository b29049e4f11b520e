// What the walk has read ahead, and in what order.
#include "walk/read_ahead_planner.h"

#include <algorithm>
#include <cassert>

namespace enumeration {

namespace {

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

}  // namespace

ReadAheadPlanner::ReadAheadPlanner(int workers, const ReadOptions& reading, HandleCache& handles,
                                   const EnterRule& rule, const EntryOrder& order)
    : reading_(reading), handles_(handles), rule_(rule), order_(order) {
    if (workers > 0) {
        readAhead_ = std::make_unique<ReadAhead>(workers);
        if (readAhead_->Workers() == 0) readAhead_.reset();
    }
}

void ReadAheadPlanner::BatchRead(DirectoryRecord& record) {
    if (!readAhead_ || record.inFrontier || record.lastSubdirectory == kNone) return;
    // Only the directory being listed reads a batch, or is entered: the
    // deepest there is.
    assert(frontier_.empty() || frontier_.back()->depth < record.depth);
    record.inFrontier = true;
    frontier_.push_back(&record);
}

void ReadAheadPlanner::Entered(DirectoryRecord& record) {
    if (readAhead_) {
        // Its requests are now for a directory the walk is in.
        for (std::size_t i = record.firstChild; i < record.children.size(); ++i) {
            DirectoryRecord& child = *record.children[i];
            const ReadAheadOrder order{-child.depth, ++sequence_, 0};
            if (child.inFrontier) {
                ahead_.erase(child.order);
                ahead_.emplace(order, &child);
            }
            child.order = order;
            if (child.job) readAhead_->Reorder(*child.job, order);
        }
    }
    BatchRead(record);
}

void ReadAheadPlanner::Leaving(DirectoryRecord& record) {
    if (record.inFrontier) {
        assert(frontier_.back() == &record);
        frontier_.pop_back();
        record.inFrontier = false;
    }
    DropChildren(record, kNone);
}

// The job's result becomes the record's: the handle a worker opened is
// counted under the reservation made for it.
void ReadAheadPlanner::TakeIn(DirectoryRecord& record) {
    ReadResult& result = record.job->Result();
    record.openError = result.openError;
    record.leftToWalk = result.leftToWalk;
    record.bytesAhead = result.bytes;
    handles_.Adopt(record.reservation, std::move(result.directory), record.handle);
    record.reservation.Release();
    record.identity = result.identity;
    record.identified = result.identified;
    if (record.openError == 0 && !record.leftToWalk) {
        record.batch = std::move(result.batch);
        NoteReadStatus(record, result.readStatus);
        // An order needs the whole directory: one read only in part is
        // completed and ordered when the walk comes to it.
        if (record.atEnd) order_.Order(record);
        NoteBatch(record);
    }
    record.job.reset();
}

// Takes the request's job back from the scheduler, waiting while it is
// read: true when it was read (now or before), false when it never will be.
bool ReadAheadPlanner::TakeBack(DirectoryRecord& record) {
    if (!record.job) return true;
    if (readAhead_->Claim(*record.job)) {
        TakeIn(record);
        return true;
    }
    record.job.reset();
    record.reservation.Release();
    return false;
}

// A request has been read: its subdirectories may be read ahead too, if the
// walk will enter it.
void ReadAheadPlanner::NoteRead(DirectoryRecord& record) {
    TakeIn(record);
    if (record.openError != 0 || record.leftToWalk || record.lastSubdirectory == kNone) return;
    if (order_.Ordered() && !record.atEnd) return;
    int loopDepth = -1;
    if (rule_.ByIdentity(record, loopDepth) != Verdict::kEnter) return;
    record.inFrontier = true;
    ahead_.emplace(record.order, &record);
}

void ReadAheadPlanner::Submit(const DirectoryRecord* listed, const SysString& path) {
    if (!readAhead_) return;
    std::vector<ReadAheadJob*> finished;
    readAhead_->TakeFinished(finished);
    for (ReadAheadJob* job : finished) NoteRead(static_cast<ReadJob*>(job)->record);

    std::vector<std::pair<ReadAheadJob*, ReadAheadOrder>> round;
    while (inFlight_ < kMaxRequests && handles_.RoomForRequest() &&
           bytesAhead_.load(std::memory_order_relaxed) < kMaxBytesAhead) {
        const bool fromStack = !frontier_.empty();
        if (!fromStack && (ahead_.empty() || inFlight_ + kStackReserve >= kMaxRequests)) break;
        DirectoryRecord& record = fromStack ? *frontier_.back() : *ahead_.begin()->second;
        const std::vector<BatchEntry>& entries = record.batch.entries;
        std::size_t index = std::max(record.nextCandidate, record.next);
        while (index < entries.size() && rule_.ByEntry(record.depth, record.batch, entries[index]) != Verdict::kEnter)
            ++index;
        // Where subdirectories open relative to their parent, one that gave
        // its handle up leaves them to the walk.
        if (index >= entries.size() || (!kOpensByPath && !record.handle)) {
            record.nextCandidate = index;
            record.inFrontier = false;
            if (fromStack)
                frontier_.pop_back();
            else
                ahead_.erase(ahead_.begin());
            continue;
        }
        record.nextCandidate = index + 1;
        // The subdirectory the walk enters next, with few entries before it,
        // is the walk's own: it would wait for a worker's read as long as it
        // takes to read it itself, and pay the hand-over on top. So is the
        // first of a directory read ahead: the walk enters it as soon as it
        // enters that directory.
        if (&record == listed && index - record.next < kNearEntries && !record.nearSkipped) {
            record.nearSkipped = true;
            continue;
        }
        const BatchEntry& entry = entries[index];
        auto child = std::make_unique<DirectoryRecord>(
            &record, index, SysString(record.batch.realNames, entry.realOffset, entry.realLength));
        ReadRequest request;
        request.address.parent = record.handle.get();
        if (kOpensByPath) {
            child->fullPath = fromStack ? path.substr(0, record.pathLength) : record.fullPath;
            child->fullPath += child->name;
            child->fullPath += static_cast<SysString::value_type>(PathDelim);
            request.address.path = child->fullPath;
        } else {
            request.address.path = child->name;
        }
        request.options = &reading_;
        request.wantIdentity = entry.mayLeadBack;
        request.bytesAhead = &bytesAhead_;
        // Deeper directories of the walk's first, each's in entry order; a
        // request's subdirectories right after it, before its next sibling.
        child->order = fromStack ? ReadAheadOrder{-child->depth, ++sequence_, 0}
                                 : ReadAheadOrder{record.order.rank, record.order.group, ++sequence_};
        child->reservation = handles_.Reserve();
        child->job = std::make_unique<ReadJob>(std::move(request), *child);
        round.emplace_back(child->job.get(), child->order);
        record.AddChild(std::move(child));
        ++inFlight_;
    }
    readAhead_->Submit(round);
}

// Lets go of a request the walk will not enter: its own requests first (they
// may be opened relative to it), then itself, waiting if it is being read.
void ReadAheadPlanner::Drop(std::unique_ptr<DirectoryRecord> record) {
    DropChildren(*record, kNone);
    TakeBack(*record);
    if (record->inFrontier) ahead_.erase(record->order);
    bytesAhead_.fetch_sub(record->bytesAhead, std::memory_order_relaxed);
    --inFlight_;
}

void ReadAheadPlanner::DropChildren(DirectoryRecord& record, std::size_t before) {
    while (record.HasChildren() && record.FirstChild().entryIndex < before) Drop(record.TakeFirstChild());
}

bool ReadAheadPlanner::DropAll(const std::vector<DirectoryRecord*>& levels) {
    bool any = false;
    for (DirectoryRecord* level : levels) {
        if (!level->HasChildren()) continue;
        DropChildren(*level, kNone);
        any = true;
    }
    return any;
}

std::unique_ptr<DirectoryRecord> ReadAheadPlanner::Claim(DirectoryRecord& parent, std::size_t index) {
    if (!parent.HasChildren()) return nullptr;
    DropChildren(parent, index);
    if (!parent.HasChildren() || parent.FirstChild().entryIndex != index) return nullptr;
    std::unique_ptr<DirectoryRecord> record = parent.TakeFirstChild();
    --inFlight_;
    const bool ran = TakeBack(*record);
    if (record->inFrontier) {
        ahead_.erase(record->order);
        record->inFrontier = false;
    }
    // Its batch is the walk's now, no longer read-ahead's.
    bytesAhead_.fetch_sub(record->bytesAhead, std::memory_order_relaxed);
    record->bytesAhead = 0;
    if (!ran || record->leftToWalk) {
        DropChildren(*record, kNone);
        return nullptr;
    }
    order_.Complete(*record);
    return record;
}

}  // namespace enumeration
