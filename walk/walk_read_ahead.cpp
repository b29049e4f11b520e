// What the walk has read ahead, and in what order.
#include "walk/walk_state.h"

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

bool Walk::IsCandidate(const DirectoryRecord& record, const BatchEntry& entry) const {
    return (entry.attr & faDirectory) && !entry.dotOrDotDot && !Ignored(record, entry) &&
           (options.maxDepth <= 0 || record.depth + 1 < options.maxDepth);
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
    if (options.hooks && options.hooks->beforeSubmit) options.hooks->beforeSubmit();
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

void Walk::StartListing(DirectoryRecord& record) {
    if (readAhead) {
        // Its requests are now for a directory the walk is in.
        for (std::size_t i = record.firstChild; i < record.children.size(); ++i) {
            DirectoryRecord& child = *record.children[i];
            const ReadAheadOrder order{-child.depth, ++sequence, 0};
            if (child.inFrontier) {
                ahead.erase(child.order);
                ahead.emplace(order, &child);
            }
            child.order = order;
            readAhead->Reorder(child, order);
        }
    }
    AddToFrontier(record);
    SubmitAhead();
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

}  // namespace enumeration
