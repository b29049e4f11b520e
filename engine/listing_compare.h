#pragma once
// Two listings the JSON form wrote, compared: what was added, removed,
// changed and moved between the older (OLD) and the newer (NEW).
//
// Two listings sorted by name are read side by side, entry by entry, so
// memory is the differences' alone. Otherwise OLD is held in memory in a
// compact index (its names packed in one byte buffer, each entry a fixed
// record pointing into it); NEW is read entry by entry and matched against
// it, so memory is OLD's size plus the differences, whatever NEW's size.
// The differences are kept as small records, their paths (each a parent and
// a name, so a deep tree costs no more than its names) and details packed
// (ChangeList), until the report is written.
//
// Paths are the names' bytes below the listed directory, joined by '/'
// (no name holds one). The changes come sorted by those bytes, so the same
// two listings always give the same report.
//
// Thread ownership: one thread's; nothing is shared.
#include "compared_entries.h"
#include "json_listing_reader.h"
#include "path_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ListingFilter;

struct CompareOptions {
    // Files without a digest both listings hold may be taken as moved when
    // size and last-write time match (said as a guess).
    bool guessMoves = false;
    // Asked every so many entries read (of either listing): true stops the
    // comparison, which then throws CompareStopped. None: never stopped.
    std::function<bool()> stopped;
    // What is left out of both listings as they are read (a walk's rules,
    // listing_filter.h); null: nothing. Must outlive the comparison.
    const ListingFilter* filter = nullptr;
};

// The comparison was stopped (CompareOptions::stopped said so): nothing is
// reported.
class CompareStopped : public std::runtime_error {
public:
    CompareStopped() : std::runtime_error("the comparison was stopped") {}
};

// Asks whether to stop once every so many entries read, so asking costs
// nothing a reading loop would notice.
class StopPoll {
public:
    explicit StopPoll(const std::function<bool()>& stopped) : stopped_(stopped) {}
    void Tick() {
        if ((++count_ & 1023u) == 0 && stopped_ && stopped_()) throw CompareStopped();
    }

private:
    const std::function<bool()>& stopped_;
    unsigned count_ = 0;
};

// What a listing said of one entry (the fields it held).
struct ComparedEntry {
    ReadEntry::Kind kind = ReadEntry::Kind::kFile;
    bool hasSize = false;
    std::uint64_t size = 0;
    bool hasModified = false;
    std::int64_t modified = 0;
    bool hasTarget = false;
    std::string target;
    std::string sha256;
    std::string xxh128;
    bool entered = true;
};

// kUnreadable: a file a manifest names that is there but could not be read.
enum class ChangeKind { kAdded, kRemoved, kChanged, kMoved, kUnreadable };

struct Change {
    ChangeKind kind = ChangeKind::kAdded;
    std::string path;  // NEW's path for an added entry, OLD's for the rest
    std::string to;    // a move's path in NEW
    bool guessed = false;  // a move by size and time alone
    bool hasOld = false;   // old: removed, changed, moved
    ComparedEntry old;
    bool hasNew = false;   // now: added, changed, moved
    ComparedEntry now;
    std::string reason;    // unreadable: why, in UTF-8
};

// What a listing's own report says of it.
struct ComparedListingState {
    bool hasReport = false;  // no report: the listing was cut short before its end
    bool complete = false;
    bool stopped = false;
    bool Complete() const { return hasReport && complete && !stopped; }
};

struct CompareCounts {
    std::size_t added = 0;
    std::size_t removed = 0;
    std::size_t changed = 0;
    std::size_t moved = 0;
    std::size_t unreadable = 0;  // not a difference: what could not be compared
    std::size_t Total() const { return added + removed + changed + moved; }
};

// The differences found, each a small record referring to the entries kept
// of each side; a Change is made of one only as the report is written.
struct ChangeList {
    struct Record {
        ChangeKind kind = ChangeKind::kAdded;
        bool guessed = false;
        std::uint32_t old = 0;  // in old: removed, changed, moved
        std::uint32_t now = 0;  // in now: added, changed, moved
    };
    PathTable paths;      // of the entries of both
    ComparedEntries old;  // paths as OLD has them
    ComparedEntries now;  // paths as NEW has them (none kept for a changed entry: it is OLD's)
    std::vector<Record> records;  // sorted by path bytes once the comparison is done
    std::vector<std::string> reasons;  // of the unreadable records, each its `now`

    // A difference made whole elsewhere (a manifest's verify), kept as the
    // comparison keeps its own; SortByPath once every one is added.
    void Add(const Change& change);
    void SortByPath();

    std::size_t Size() const { return records.size(); }
    std::uint32_t PathOf(const Record& record) const {
        return record.kind == ChangeKind::kAdded ? now.PathNode(record.now) : old.PathNode(record.old);
    }
    Change At(std::size_t at) const;
};

// The differences counted by kind.
CompareCounts CountChanges(const ChangeList& changes);

struct CompareResult {
    ChangeList changes;  // sorted by path bytes
    CompareCounts counts;
    ComparedListingState old;
    ComparedListingState now;
    // Directories in both listings that one or both did not enter (max-depth,
    // unreadable, ...): nothing below them is compared.
    std::size_t notEntered = 0;
    // OLD was a checksum manifest and NEW a directory whose named files were
    // read: what was incomplete is the reading of the directory.
    bool verified = false;
    // Verified with a walk for the files not named (--extra), and the walk
    // could not read every directory (or was cut short).
    bool walkIncomplete = false;
    // The entries the search for directories moved whole has stepped on:
    // for the tests, which hold it to a few times the entries.
    std::uint64_t moveSteps = 0;
    bool Complete() const { return old.Complete() && now.Complete(); }
};

// A listing that cannot be read: which one, and the reader's error (its
// line and what was expected there).
class CompareReadError : public std::runtime_error {
public:
    CompareReadError(bool inOld, const ListingReadError& error)
        : std::runtime_error(error.what()), inOld_(inOld), line_(error.Line()) {}
    bool InOld() const { return inOld_; }
    std::size_t Line() const { return line_; }

private:
    bool inOld_;
    std::size_t line_;
};

// Which details a listing holds anywhere: what a listing made now to be
// compared with it should hold too.
struct HeldDetails {
    bool sizes = false;
    bool times = false;
    bool sha256 = false;
    bool xxh128 = false;
    HeldDetails With(const HeldDetails& more) const {
        return {sizes || more.sizes, times || more.times, sha256 || more.sha256, xxh128 || more.xxh128};
    }
    bool operator==(const HeldDetails& other) const {
        return sizes == other.sizes && times == other.times && sha256 == other.sha256 && xxh128 == other.xxh128;
    }
    bool operator!=(const HeldDetails& other) const { return !(*this == other); }
};

// Which details a JSON listing holds, told from the keys of its first
// mebibytes alone as they are written ("size": and so on), without reading
// it as a listing: many times faster than reading it into its index, so a
// walk to compare with it can start at once. Only a guess, for any JSON text
// may spell a key otherwise (escapes, white space before the colon), hold it
// where no entry is read, or hold a detail only further on:
// OldListing::Held, read later, is what holds. Reads the stream from where
// it is and goes back there; false where it cannot (a pipe), or the stream
// cannot be read.
bool GuessHeldDetails(std::FILE* listing, HeldDetails& held);

class ListingIndex;

// OLD, read whole into its index when it is first needed: a comparison
// with a listing file tries first to read both side by side (see
// CompareWithOld), which needs no index.
class OldListing {
public:
    // The listing stays open, and is not read, until it is needed: it must
    // outlive this. Throws CompareReadError where it is not a listing.
    // filter: what is left out of it as it is read (CompareOptions::filter).
    explicit OldListing(std::FILE* listing, std::function<bool()> stopped = {}, const ListingFilter* filter = nullptr);
    ~OldListing();
    OldListing(const OldListing&) = delete;
    OldListing& operator=(const OldListing&) = delete;
    // Both read OLD whole into its index, if it is not yet.
    HeldDetails Held();
    const ListingIndex& Index();
    // GuessHeldDetails of OLD, before it is read.
    bool GuessHeld(HeldDetails& held) const { return GuessHeldDetails(listing_, held); }

private:
    friend CompareResult CompareWithOld(OldListing& old, std::FILE* newListing, const CompareOptions& options);
    std::FILE* listing_;
    std::function<bool()> stopped_;  // asked while OLD is read into its index
    const ListingFilter* filter_;
    std::unique_ptr<ListingIndex> index_;
};

// Reads NEW to its end and compares it with OLD. Where both are files that
// can be read again (not pipes) and OLD is not yet read, the two are first
// read side by side, in constant memory but for the differences, as long as
// every directory's entries come sorted by their names' bytes in both (as
// `--sort name` writes them); at the first entry out of that order both are
// read again from where they began, OLD into its index. The report is the
// same either way. Throws CompareReadError where either is not a listing.
CompareResult CompareWithOld(OldListing& old, std::FILE* newListing, const CompareOptions& options);
// The same with NEW from a source of bytes (one that another thread fills
// as a walk writes it): OLD is read into its index first where it is not yet.
CompareResult CompareWithOld(OldListing& old, ByteSource& newListing, const CompareOptions& options);

// Only side by side; throws ListingsNotSorted at the first entry out of
// order (a name not after the one before it in the same directory, a name
// twice), having read both listings up to there.
class ListingsNotSorted : public std::runtime_error {
public:
    ListingsNotSorted() : std::runtime_error("the listings are not sorted by name") {}
};
CompareResult CompareSortedListings(std::FILE* oldListing, std::FILE* newListing, const CompareOptions& options);

// Both at once.
CompareResult CompareListings(std::FILE* oldListing, std::FILE* newListing, const CompareOptions& options);

// What differs between two entries at the same path, as far as both
// listings tell: each detail only where both hold it. A directory's own
// time is not compared (it changes with every entry added or removed in it,
// which the entries below it say).
enum ChangedDetail : unsigned {
    kTypeChanged = 1u << 0,
    kSizeChanged = 1u << 1,
    kModifiedChanged = 1u << 2,
    kTargetChanged = 1u << 3,
    kSha256Changed = 1u << 4,
    kXxh128Changed = 1u << 5,
};
unsigned ChangedDetails(const ComparedEntry& old, const ComparedEntry& now);
